; gcadiso.pat: the host's pattern library (definitions of our own, drawing units at scale 1)
; *NAME, description
; angle, x-origin, y-origin, offset along, offset across [, dash, gap, ...]
*SOLID, Riempimento pieno
*ANSI31, Tratteggio a 45 gradi (ferro, laterizio)
45, 0,0, 0,3.2
*ANSI32, Acciaio: coppie di linee a 45 gradi
45, 0,0, 0,9.6
45, 4.5,0, 0,9.6
*ANSI37, Griglia incrociata a 45 gradi
45, 0,0, 0,3.2
135, 0,0, 0,3.2
*ANGLE, Profilati ad angolo
0, 0,0, 0,7, 5,-2
90, 0,0, 0,7, 5,-2
*AR-SAND, Sabbia e intonaco: punti sparsi
37.5, 0,0, 2.1,1.3, 0,-2.7
7.5, 0.4,0.9, 1.7,2.2, 0,-3.1
-31, 1.1,0.2, 2.5,1.6, 0,-2.3
*AR-CONC, Calcestruzzo: tratti e punti sparsi
50, 0,0, 4.2,-10, 0.8,-8.2
355, 0,0, -2.5,8.5, 0.6,-7
100.5, 0.6,-0.1, 6,8.1, 0.7,-8.6
*INSUL, Isolante: linee con mezzeria tratteggiata
0, 0,0, 0,9
0, 0,3, 0,9, 3,-3
0, 0,6, 0,9
*PIETRA, Muratura in pietra a corsi sfalsati
0, 0,0, 0,10
90, 0,0, 10,15, 10,-10
*COPPO, Manto di coppi
0, 0,0, 0,12
90, 0,0, 12,18, 12,-12
*LINE, Linee orizzontali
0, 0,0, 0,3.2
*NET, Griglia ortogonale
0, 0,0, 0,3.2
90, 0,0, 0,3.2
*DOTS, Punti
0, 0,0, 0.8,1.6, 0,-1.6
*DASH, Tratti
0, 0,0, 3.2,3.2, 3.2,-3.2
*EARTH, Terreno
0, 0,0, 6.4,6.4, 6.4,-6.4
90, 0.6,0, 6.4,6.4, 6.4,-6.4
