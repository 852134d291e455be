#!/bin/bash
# The C: drive that `make run` starts the simulated PC with: the directory
# given, holding an AUTOEXEC.BAT that puts C:\ and C:\UTIL (where INSTALL
# puts the utilities) on the PATH, as a DOS PC's start-up file would.  An
# AUTOEXEC.BAT already there, in any case of its name, is the user's own and
# stays as it is.  COMMAND.COM is put there by q7pc itself at start.
set -euo pipefail
dir=${1:?usage: scripts/run-setup.sh DIRECTORY}
mkdir -p "$dir"
shopt -s nocaseglob nullglob
present=("$dir"/[a]utoexec.bat)
if [ ${#present[@]} -eq 0 ]; then
    printf '@ECHO OFF\r\nPATH C:\\;C:\\UTIL\r\n' > "$dir/AUTOEXEC.BAT"
fi
