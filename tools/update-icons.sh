#!/bin/sh
# Copies the icons the program bundles from the installed Breeze icon theme
# (package breeze-icon-theme) into resources/icons and renders them as PNG at
# 22 and 32 pixels, so the program needs no SVG support at run time.
# Run by hand after changing the list; the results are committed.
set -eu
cd "$(dirname "$0")/.."
theme=/usr/share/icons/breeze
out=resources/icons
names="
application-exit dialog-ok-apply dialog-password document-edit document-import document-new document-open
document-print document-save document-sign drive-harddisk edit-copy edit-cut edit-delete edit-find
edit-find-replace edit-paste edit-redo edit-select-all edit-table-cell-merge edit-table-cell-split
edit-table-delete-column edit-table-delete-row edit-table-insert-column-right edit-table-insert-row-below
edit-undo folder-documents folder-new format-border-set-all format-border-set-bottom format-border-set-external
format-border-set-internal format-border-set-left format-border-set-none format-border-set-right
format-border-set-top format-fill-color format-indent-less format-indent-more format-justify-center
format-justify-fill format-justify-left format-justify-right format-list-ordered format-list-unordered
format-text-bold format-text-color format-text-italic format-text-strikethrough format-text-subscript
format-text-superscript format-text-underline go-down go-up help-contents insert-image insert-table list-add
mail-message printer tools-check-spelling user-identity utilities-terminal view-refresh window-close
x-office-address-book zoom-fit-page zoom-fit-width zoom-in zoom-out
"
mkdir -p "$out/svg" "$out/22" "$out/32"
for n in $names; do
    small=$(ls "$theme"/*/22/"$n".svg | head -n 1)
    large=$(ls "$theme"/*/32/"$n".svg 2>/dev/null | head -n 1 || true)
    cp -L "$small" "$out/svg/$n-22.svg"
    rsvg-convert -w 22 -h 22 "$small" -o "$out/22/$n.png"
    if [ -n "$large" ]; then
        cp -L "$large" "$out/svg/$n-32.svg"
        rsvg-convert -w 32 -h 32 "$large" -o "$out/32/$n.png"
    else
        rsvg-convert -w 32 -h 32 "$small" -o "$out/32/$n.png"
    fi
done
