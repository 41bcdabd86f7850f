#!/usr/bin/env bash
# The layers of the station, checked on the sources: only the toolkit talks to
# DCMTK, logic code has no windows, and includes
# point down, never up. The build runs it before compiling (target
# station_layer_check); CTest runs it too.
#   check-layers.sh <source folder>
set -uo pipefail
root="$1"
src="$root/src"
status=0
fail() { echo "LAYER VIOLATION: $*"; status=1; }
sources() { grep -rnE "$1" "${@:2}" --include='*.h' --include='*.cpp' 2>/dev/null; }

# 1. DCMTK only inside the toolkit (its widgets included), and in the test
#    support that renders with DCMTK's own renderer as the yardstick.
while IFS= read -r hit; do
  fail "DCMTK outside the toolkit: $hit"
done < <(sources '#include *[<"]dcmtk/' "$src" "$root/app" "$root/tools" "$root/tests" "$root/bench" "$root/fuzz" \
           | grep -v "^$src/dicom_toolkit/" | grep -v "^$root/tests/support/reference/")

# 2. Logic code (everything outside widgets/ folders and the ui shell) uses no
#    widget or painting classes and no station window.
widget_headers='#include *<(QWidget|QMainWindow|QDialog|QApplication|QLabel|QPushButton|QMessageBox|QPainter|QImage|QPixmap|QtWidgets|QtGui|QGuiApplication)[>/]'
while IFS= read -r hit; do
  fail "window class in logic code: $hit"
done < <(sources "$widget_headers" "$src" | grep -v '/widgets/' | grep -v "^$src/ui/")
while IFS= read -r hit; do
  fail "logic code includes a window: $hit"
done < <(sources '#include *"[a-z_]+/widgets/' "$src" | grep -v '/widgets/[^:]*:' | grep -v "^$src/ui/")

# 3. Includes point down: a subsystem may include only the subsystems below it.
declare -A allowed=(
  [core]="core"
  [rendering]="rendering"
  [dicom_toolkit]="core rendering dicom_toolkit"
  [enhancement]="core rendering dicom_toolkit enhancement"
  [database]="core rendering dicom_toolkit database"
  [viewing]="core rendering dicom_toolkit enhancement database viewing"
  [acquisition]="core rendering dicom_toolkit database viewing acquisition"
  [output]="core rendering dicom_toolkit database viewing output"
  [worklist]="core rendering dicom_toolkit database worklist"
  [ui]="core rendering dicom_toolkit enhancement database viewing acquisition output worklist ui"
)
layers='core|rendering|dicom_toolkit|enhancement|database|viewing|acquisition|output|worklist|ui'
for sub in "${!allowed[@]}"; do
  [ -d "$src/$sub" ] || continue
  while IFS= read -r line; do
    target=$(echo "$line" | sed -E 's/.*#include *"([a-z_]+)\/.*/\1/')
    ok=0
    for a in ${allowed[$sub]}; do [ "$target" = "$a" ] && ok=1; done
    [ $ok -eq 1 ] || fail "$sub includes $target: $line"
  done < <(sources "#include *\"($layers)/" "$src/$sub")
done
for d in "$src"/*/; do
  sub=$(basename "$d")
  [ -n "${allowed[$sub]+x}" ] || fail "$sub: a folder the layer check does not know; give it its layer here"
done
# The toolkit sits on core's logic only, never on its windows.
while IFS= read -r hit; do
  fail "toolkit includes core widgets: $hit"
done < <(sources '#include *"core/widgets/' "$src/dicom_toolkit")

if [ $status -eq 0 ]; then echo "layers ok"; fi
exit $status
