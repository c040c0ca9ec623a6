Muro esterno 40
MuroEsterno40
5
3
2DMURIEST
STRATIFICAZIONE50
Intonaco esterno
AR-SAND
0.500000
1.5
2DINTONACO
Muratura in blocchi di laterizio alveolato
ANSI31
1.000000
$-3
2DLATERIZIO
Intonaco interno
AR-SAND
0.500000
1.5
2DINTONACO
ENDSTRATIFICAZIONE50
STRATIFICAZIONE100
Intonaco esterno
0
1.000000
1.5
2DINTONACO
Muratura in blocchi di laterizio alveolato
ANSI31
2.000000
$-3
2DLATERIZIO
Intonaco interno
0
1.000000
1.5
2DINTONACO
ENDSTRATIFICAZIONE100
STRATIFICAZIONE200
Muratura in blocchi di laterizio alveolato
SOLID
1.000000
$
2DSTRATI
ENDSTRATIFICAZIONE200
