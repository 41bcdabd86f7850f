#!/usr/bin/env bash
# The layers of the station, checked on the sources: only the toolkit talks to
# DCMTK, logic code has no windows, and includes point down, never up.
#   check-layers.sh <source folder>
set -uo pipefail
src="$1/src"
status=0
fail() { echo "LAYER VIOLATION: $*"; status=1; }

# 1. DCMTK only inside the toolkit (its widgets included).
while IFS= read -r hit; do
  fail "DCMTK outside the toolkit: $hit"
done < <(grep -rnE '#include *[<"]dcmtk/' "$src" --include='*.h' --include='*.cpp' | grep -v "^$src/dicom_toolkit/")

# 2. Logic code (everything outside widgets/ folders and the ui shell) uses no widget or painting classes.
widget_headers='#include *<(QWidget|QMainWindow|QDialog|QApplication|QLabel|QPushButton|QMessageBox|QPainter|QImage|QPixmap|QtWidgets|QtGui|QGuiApplication)[>/]'
while IFS= read -r hit; do
  fail "window class in logic code: $hit"
done < <(grep -rnE "$widget_headers" "$src" --include='*.h' --include='*.cpp' | grep -v '/widgets/' | grep -v "^$src/ui/")

# 3. Includes point down: a subsystem may include only the subsystems below it.
declare -A allowed=(
  [core]="core"
  [dicom_toolkit]="core dicom_toolkit"
  [enhancement]="core dicom_toolkit enhancement"
  [database]="core dicom_toolkit database"
  [viewing]="core dicom_toolkit enhancement database viewing"
  [acquisition]="core dicom_toolkit database viewing acquisition"
  [output]="core dicom_toolkit database viewing output"
  [worklist]="core dicom_toolkit database worklist"
  [ui]="core dicom_toolkit enhancement database viewing acquisition output worklist ui"
)
for sub in "${!allowed[@]}"; do
  [ -d "$src/$sub" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(echo "$line" | sed -E 's/.*#include *"([a-z_]+)\/.*/\1/')
    ok=0
    for a in ${allowed[$sub]}; do [ "$target" = "$a" ] && ok=1; done
    [ $ok -eq 1 ] || fail "$sub includes $target: $line"
  done < <(grep -rnE '#include *"(core|dicom_toolkit|enhancement|database|viewing|acquisition|output|worklist|ui)/' "$src/$sub" --include='*.h' --include='*.cpp')
done
# The toolkit sits on core's logic only, never on its windows.
while IFS= read -r hit; do
  fail "toolkit includes core widgets: $hit"
done < <(grep -rnE '#include *"core/widgets/' "$src/dicom_toolkit" --include='*.h' --include='*.cpp')

if [ $status -eq 0 ]; then echo "layers ok"; fi
exit $status
