"/opt/my tools/tavrelw" "my run" "my run.dat"
