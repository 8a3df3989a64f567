#!/usr/bin/env bash
# quiventa-check's finding lines as editors read them: vim's quickfix list
# (:cfile) and Emacs' compilation mode each jump to the line and column of
# the finding, in a table of files whose lines end in LF, CR LF or a lone
# CR, with invalid UTF-8, U+2028 and runs of line breaks across 64 KiB
# before the place. The place expected is counted here on its own: the
# offset of the entry '0X01' in the file's bytes, its line as LF, CR LF and
# a lone CR end lines, its column in bytes from 1.
#
# Usage: editors_test.sh QUIVENTA-CHECK
set -euo pipefail
check=$1
command -v vim >/dev/null || { echo "vim is missing (Debian package vim-nox)"; exit 77; }
command -v emacs >/dev/null || { echo "emacs is missing (Debian package emacs-nox)"; exit 77; }
command -v python3 >/dev/null || { echo "python3 is missing"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# name, then the file's bytes (Python bytes syntax).
python3 - "$dir" <<'PY'
import sys, os
d = sys.argv[1]
head = b"#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n"
files = {
    "lf": head + b" 0x00, 0X01};\n",
    "crlf": head.replace(b"\n", b"\r\n") + b" 0x00,\r\n 0X01};\r\n",
    "cr": head.replace(b"\n", b"\r") + b" 0x00,\r 0X01};\r",
    "invalid-utf8": head + b" 0x00\xff\xc3, 0X01};\n",
    "u2028": head + b" 0x00\xe2\x80\xa8, 0X01};\n",
    "cr-run": head.replace(b"\n", b"\r") + b" 0x00," + b"\r" * 70000 + b" 0X01};\r",
    "lf-run": head + b" 0x00\xff," + b"\n" * 70000 + b"\t 0X01};\n",
    "hot-spot": b"/* \xff */\n#define t_width 8\n#define t_height 2\n#define t_x_hot 1\n"
                b"static char t_bits[] = {\n 0x00, 0X01};\n",
}
for name, data in files.items():
    with open(os.path.join(d, name + ".xbm"), "wb") as f:
        f.write(data)
    at = data.index(b"0X01")
    line, start, i = 1, 0, 0
    while i < at:
        if data[i:i + 2] == b"\r\n":
            i += 2
        elif data[i] in b"\r\n":
            i += 1
        else:
            i += 1
            continue
        line, start = line + 1, i
    with open(os.path.join(d, name + ".expected"), "w") as f:
        f.write(f"{line}:{at - start + 1}\n")
PY

failures=0
for file in "$dir"/*.xbm; do
  name=$(basename "$file" .xbm)
  expected=$(cat "$dir/$name.expected")
  # Only the capital-X finding: the line that names 0X01's place.
  "$check" "$file" >"$dir/$name.all" || true
  grep -a "note: write 0x01 for '0X01'\|warning: write 0x01 for '0X01'\|0X (capital X)" \
    "$dir/$name.all" >"$dir/$name.errors" || true
  if ! grep -aq "^$file:$expected: " "$dir/$name.errors"; then
    echo "FAIL $name: quiventa-check names another place than $expected:"
    cat "$dir/$name.all"
    failures=$((failures + 1))
    continue
  fi

  # vim: the bytes as they are (no conversion of the encoding), lone CRs as
  # line ends where a file has no LF.
  vim -es -N -u NONE -i NONE \
    -c 'set fileformats=unix,dos,mac fileencodings= encoding=utf-8' \
    -c "cfile $dir/$name.errors" -c 'cfirst' \
    -c "call writefile([line('.') . ':' . col('.')], '$dir/$name.vim')" \
    -c 'qa!' </dev/null >/dev/null 2>&1 || true
  got=$(cat "$dir/$name.vim" 2>/dev/null || echo "no jump")
  if [[ "$got" != "$expected" ]]; then
    echo "FAIL $name: vim jumps to $got, not $expected"
    failures=$((failures + 1))
  fi

  # Emacs: compilation mode over the report, the file read as raw bytes
  # (each byte a character) with its own line ends, columns in characters.
  emacs --batch -Q --eval "
(progn
  (require 'compile)
  (setq compilation-error-screen-columns nil compilation-skip-threshold 0)
  (setq coding-system-for-read 'raw-text auto-mode-alist nil magic-mode-alist nil)
  (with-current-buffer (get-buffer-create \"*compilation*\")
    (insert-file-contents \"$dir/$name.errors\")
    (compilation-mode)
    (compilation--ensure-parse (point-max))
    (goto-char (point-min))
    (compile-goto-error))
  (with-current-buffer (window-buffer)
    (goto-char (window-point))
    (let ((place (format \"%d:%d\" (line-number-at-pos)
                         (1+ (- (point) (line-beginning-position))))))
      (with-temp-file \"$dir/$name.emacs\" (insert place)))))" \
    </dev/null >/dev/null 2>"$dir/$name.emacs-log" || true
  got=$(cat "$dir/$name.emacs" 2>/dev/null || echo "no jump")
  if [[ "$got" != "$expected" ]]; then
    echo "FAIL $name: Emacs jumps to $got, not $expected"
    cat "$dir/$name.emacs-log"
    failures=$((failures + 1))
  fi
done

# With the editors' own default settings, over every kind of finding: each
# line of a report that names a place is read as that file, line and
# column, and no other line is read as a place (a quoted text in a message
# once read as a file name by vim's default error format).
mkdir -p "$dir/all"
python3 - "$dir/all" <<'PY'
import sys, os
d = sys.argv[1]
head = "#define t_width 16\n#define t_height 2\nstatic char t_bits[] = {\n"
files = {
    "number-after-width": "#define t_width 16 /* 2x, see 1: */\n#define t_height 1\n"
                          "static char t_bits[] = {\n 0x01, 0x02 };\n",
    "quoted-colon": head + " 0x01 /* 1: no */, 0x02, 0X03, 0x04 };\n",
    "space-in-entry": head + " 0x0 1, 0x02, 0x03, 0x04 };\n",
    "missing-commas": head + " 0x01\n 0x02\n 0x03\n 0x04 };\n",
    "extra": head + " 0x01, 0x02, 0x03, 0x04, 0xff };\n/* end: 1 */\n",
    "brace": "#define t_width 8\n#define t_height 1\nstatic char t_bits[] =\n{ 0x01 };\n",
    "tabs": head + "\t0x01,\t0x02, 0x5, 0x0004 };\n",
}
for name, text in files.items():
    with open(os.path.join(d, name + ".xbm"), "w") as f:
        f.write(text)
PY
cp "$(dirname "$0")"/files/*.xbm "$dir/all/"
[[ -d /usr/include/X11/bitmaps ]] && cp /usr/include/X11/bitmaps/* "$dir/all/"
for file in "$dir"/all/*; do
  [[ "$file" == *.report || "$file" == *.got* ]] && continue
  "$check" "$file" >"$file.report" 2>/dev/null || true
  # Each place a report line names, as FILE:LINE:COL.
  grep -aE '^[^ ]+:[0-9]+:[0-9]+: (warning|note): ' "$file.report" |
    sed -E 's/^(.*):([0-9]+):([0-9]+): (warning|note): .*/\1:\2:\3/' >"$file.want" || true
  vim -es -N -u NONE -i NONE -c "cfile $file.report" \
    -c "call writefile(map(filter(getqflist(), 'v:val.valid'), 'fnamemodify(bufname(v:val.bufnr), \":p\") . \":\" . v:val.lnum . \":\" . v:val.col'), '$file.got-vim')" \
    -c 'qa!' </dev/null >/dev/null 2>&1 || true
  if ! diff -q "$file.want" "$file.got-vim" >/dev/null 2>&1; then
    echo "FAIL $(basename "$file"): vim's default error format reads other places:"
    diff "$file.want" "$file.got-vim" || true
    failures=$((failures + 1))
  fi
  emacs --batch -Q --eval "
(progn
  (require 'compile)
  (with-current-buffer (get-buffer-create \"*compilation*\")
    (insert-file-contents \"$file.report\")
    (compilation-mode)
    (compilation--ensure-parse (point-max))
    (goto-char (point-min))
    (let (places)
      (while (not (eobp))
        (let ((message (get-text-property (point) 'compilation-message)))
          (when message
            (let ((loc (compilation--message->loc message)))
              (push (format \"%s:%d:%d\"
                            (expand-file-name
                             (caar (compilation--loc->file-struct loc)))
                            (compilation--loc->line loc)
                            (compilation--loc->col loc))
                    places))))
        (forward-line 1))
      (with-temp-file \"$file.got-emacs\"
        (dolist (place (nreverse places)) (insert place \"\\n\"))))))" \
    </dev/null >/dev/null 2>"$file.emacs-log" || true
  if ! diff -q "$file.want" "$file.got-emacs" >/dev/null 2>&1; then
    echo "FAIL $(basename "$file"): Emacs' compilation mode reads other places:"
    diff "$file.want" "$file.got-emacs" || cat "$file.emacs-log"
    failures=$((failures + 1))
  fi
done

[[ $failures -eq 0 ]] && echo "vim and Emacs jump to every finding's place"
exit $((failures > 0))
