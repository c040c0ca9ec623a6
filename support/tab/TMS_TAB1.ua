; Etichetta dei vani: destinazione, numero, superfici, altezza e volume; tabella dei vani con
; testata, una riga per vano e la riga dei totali.
eti=ETIVANO1
tab=TABVANI
rec=RECVANI
tot=TOTVANI
end
