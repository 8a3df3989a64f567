;;; eglot_driver.el --- Emacs' eglot on one file, in batch  -*- lexical-binding: t -*-
;; Starts quiventa-check --lsp through eglot for the file named by
;; $FILE, waits for its diagnostics in Flymake, writes them
;; (line:byte-column:code, from 1) to $DIAGNOSTICS, applies the fix-all
;; code action as eglot applies workspace edits, and saves the file.
(require 'package)
;; Debian's packages of Emacs Lisp (elpa-eglot), which -Q leaves out.
(add-to-list 'package-directory-list "/usr/share/emacs/site-lisp/elpa")
(package-initialize)
(require 'eglot)

(defun driver-fail (message)
  (princ (format "eglot driver: %s\n" message) #'external-debugging-output)
  (kill-emacs 3))

(defvar driver-published 0)
(advice-add 'eglot-handle-notification :after
            (lambda (_server method &rest _)
              (when (eq method 'textDocument/publishDiagnostics)
                (setq driver-published (1+ driver-published)))))

(defun driver-wait (what seconds)
  (let ((until (+ (float-time) seconds)))
    (while (and (not (funcall what)) (< (float-time) until))
      (accept-process-output nil 0.05))
    (funcall what)))

(setq eglot-sync-connect t
      eglot-autoreconnect nil
      flymake-no-changes-timeout nil
      make-backup-files nil
      require-final-newline nil)
(let* ((file (getenv "FILE"))
       (check (getenv "CHECK"))
              ;; An .xbm file would open as a picture: as text here.
       (buffer (let ((auto-mode-alist nil) (magic-mode-alist nil)
                     (magic-fallback-mode-alist nil))
                 (find-file-noselect file t))))
  (set-buffer buffer)
  (c-mode)
  (eglot '(c-mode) `(transient . ,(file-name-directory file)) 'eglot-lsp-server
         (list check "--lsp") "c")
  (unless (driver-wait (lambda () (> driver-published 0)) 60)
    (driver-fail "no diagnostics within 60 s"))
  (flymake-start)
  (driver-wait (lambda () (flymake-diagnostics)) 5)
  (let ((diagnostics (flymake-diagnostics)))
   (with-temp-file (getenv "DIAGNOSTICS")
    (dolist (d diagnostics)
      (let* ((beg (flymake-diagnostic-beg d))
             (line (with-current-buffer buffer (line-number-at-pos beg t)))
             (column (with-current-buffer buffer
                       (save-excursion
                         (goto-char beg)
                         (- (position-bytes beg) (position-bytes (line-beginning-position))))))
             (lsp (cdr (assoc 'eglot-lsp-diag (flymake-diagnostic-data d)))))
        (insert (format "%d:%d:%s\n" line (1+ column) (plist-get lsp :code)))))))
  (dolist (action (eglot-code-actions (point-min) (point-max) "source.fixAll.quiventa"))
    (eglot--apply-workspace-edit (plist-get action :edit)))
  (save-buffer)
  (eglot-shutdown (eglot-current-server))
  (kill-emacs 0))
