! Zone planes of an orthorhombic crystal, a = 4.2, b = 5.6, c = 7.3 Angstrom, all sharing a*.
! Each line: |u1| |u2| (1/Angstrom), the angle between u1 and u2, the tilt angle and the net's centring.
reciprocal_bases
0.238095 0.178571 90.0 0.0 P
0.238095 0.136986 90.0 90.0 P
0.238095 0.382513 90.0 20.9849 P
