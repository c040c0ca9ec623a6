; Etichetta dei vani: destinazione, numero, superfici, altezza e volume.
eti=ETIVANO1
end
