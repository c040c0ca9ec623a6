eti=VANO
tab=TABVANI
rec=RIGA
tot=TOTALE
