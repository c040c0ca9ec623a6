Muro a cassa vuota 40
MuroCassaVuota40
6
3
2DMURICAV
STRATIFICAZIONE50
Intonaco esterno
AR-SAND
0.500000
1.5
2DINTONACO
Paramento in mattoni pieni
ANSI31
1.000000
12
2DLATERIZIO
Intercapedine con isolante termico
INSUL
0.500000
$-23
2DISOLANTE
Laterizio forato
ANSI31
0.500000
8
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
Paramento in mattoni pieni
ANSI31
2.000000
12
2DLATERIZIO
Intercapedine con isolante termico
INSUL
1.000000
$-23
2DISOLANTE
Laterizio forato
ANSI31
1.000000
8
2DLATERIZIO
Intonaco interno
0
1.000000
1.5
2DINTONACO
ENDSTRATIFICAZIONE100
STRATIFICAZIONE200
Muratura a cassa vuota
SOLID
1.000000
$
2DSTRATI
ENDSTRATIFICAZIONE200
