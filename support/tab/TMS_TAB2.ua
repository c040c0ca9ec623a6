; Etichetta dei vani con le sole superfici, nella stessa tabella dei vani.
eti=ETIVANO2
tab=TABVANI
rec=RECVANI
tot=TOTVANI
end
