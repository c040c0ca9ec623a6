*ANSI31, ANSI Iron, Brick, Stone masonry
45, 0,0, 0,.125
*TRATTO, Tratteggio di prova
0, 0,0, 0,.25, .5,-.25, 0
90, 1,2, .3,.4, .2,-.1
; commento
