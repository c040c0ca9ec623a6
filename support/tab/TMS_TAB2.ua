; Etichetta dei vani con le sole superfici.
eti=ETIVANO2
end
