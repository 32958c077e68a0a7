#!/usr/bin/env bash
# Starts the Release build in local mode. The program needs a default
# printer; when the print server has none, a PDF printer is set up as default.
set -euo pipefail
cd "$(dirname "$0")/.."
if command -v lpstat >/dev/null; then
  if ! lpstat -r 2>/dev/null | grep -q "is running" && [ "$(id -u)" -eq 0 ]; then
    (cupsd >/dev/null 2>&1 || true)
    sleep 1
  fi
  if lpstat -r 2>/dev/null | grep -q "is running" && ! lpstat -d 2>/dev/null | grep -q "destination:"; then
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    lpstat -p Notella_PDF >/dev/null 2>&1 ||
      $SUDO lpadmin -p Notella_PDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
    $SUDO lpadmin -d Notella_PDF
  fi
fi
exec build/release/program/notella "$@"
