TITLE PbSO4 single crystal, equivalents measured with 0.8 Angstrom neutrons
INPFIL pbso4_measured.hkl
OUTFIL pbso4red
! The reflections are a free list h k l intensity sigma.
HKL_T 1
SPGR P n m a
CELL   8.4800   5.3980   6.9580  90.0000  90.0000  90.0000
WAVE 0.8
