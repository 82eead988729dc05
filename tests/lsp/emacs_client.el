;;; emacs_client.el --- Emacs with eglot as the language server's client  -*- lexical-binding: t; -*-

;; Run in batch: it loads editors/emacs/takeoff-deck.el, opens a deck with
;; slips, connects eglot as the file's mode and eglot-server-programs say,
;; and must show the check's diagnostics (through flymake) at their lines
;; and columns, and a hover. Prints what it got; exits 0 when all holds, 1
;; with the reasons.
;;   TAKEOFF=... DECK=... SRC=... emacs --batch -q -l emacs_client.el

;;; Code:

(require 'cl-lib)
(require 'json)
(add-to-list 'load-path (expand-file-name "editors/emacs" (getenv "SRC")))
(require 'eglot)
(require 'takeoff-deck)

(defvar faults nil)
(defun fault (fmt &rest args) (push (apply #'format fmt args) faults))

;; The program to test, set after the mode is loaded, as a user would.
(setq takeoff-deck-command (getenv "TAKEOFF"))

(find-file (getenv "DECK"))
(unless (eq major-mode 'takeoff-deck-mode) (fault "major mode is %s" major-mode))

;; The check's own diagnostics of the file.
(defvar want
  (with-temp-buffer
    (call-process (getenv "TAKEOFF") nil t nil "--check" "--format=json" (getenv "DECK"))
    (goto-char (point-min))
    (let (out)
      (while (not (eobp))
        (let ((line (buffer-substring (point) (line-end-position))))
          (unless (string-empty-p line)
            (push (json-parse-string line :object-type 'alist :null-object nil) out)))
        (forward-line 1))
      (sort (nreverse out)
            (lambda (a b)
              (let ((la (alist-get 'line a)) (lb (alist-get 'line b)))
                (or (< la lb)
                    (and (= la lb) (< (alist-get 'column a) (alist-get 'column b))))))))))

;; As the command `eglot' does when it is called in the deck's buffer.
(apply #'eglot (eglot--guess-contact))
(defvar server (eglot-current-server))
(unless server (fault "eglot did not connect"))

(defun shown ()
  (sort (flymake-diagnostics)
        (lambda (a b) (< (flymake-diagnostic-beg a) (flymake-diagnostic-beg b)))))

(let ((deadline (+ (float-time) 30)))
  (while (and (< (length (shown)) (length want)) (< (float-time) deadline))
    (accept-process-output nil 0.1)))

(defun position-of (pos)
  "Line (1-based) and column (1-based, characters from the line's start) of POS."
  (save-excursion
    (goto-char pos)
    (list (line-number-at-pos) (1+ (- pos (line-beginning-position))))))

(let ((got (shown)))
  (unless (= (length got) (length want))
    (fault "%d diagnostics shown, the check has %d" (length got) (length want)))
  (cl-loop
   for g in got for w in want do
   (let* ((beg (position-of (flymake-diagnostic-beg g)))
          (end (position-of (flymake-diagnostic-end g)))
          (type (flymake-diagnostic-type g))
          (text (flymake-diagnostic-text g))
          (wline (alist-get 'line w)) (wcol (alist-get 'column w))
          (wend (alist-get 'endColumn w)))
     (princ (format "emacs: %d:%d-%d %s %s\n" (car beg) (cadr beg) (1- (cadr end)) type text))
     ;; A column past the line's end is shown at the end; a range that is
     ;; all past it is widened by flymake to the line end's character.
     (let ((width (save-excursion
                    (goto-char (flymake-diagnostic-beg g))
                    (- (line-end-position) (line-beginning-position)))))
       (unless (and (equal beg (list wline (min wcol (1+ width))))
                    (or (> wcol width) (equal end (list wline (min (1+ wend) (1+ width))))))
         (fault "shown %S-%S, the check has %d:%d-%d" beg end wline wcol wend)))
     (unless (string-match-p (regexp-quote (alist-get 'message w)) text)
       (fault "shown %S, the check says %S" text (alist-get 'message w)))
     (unless (eq type (if (equal (alist-get 'severity w) "error") 'eglot-error 'eglot-warning))
       (fault "type %s for a %s" type (alist-get 'severity w))))))

;; A hover over D1 of the bar card on line 3, as eglot asks for it.
(goto-char (point-min))
(forward-line 2)
(move-to-column 27)
(let* ((reply (jsonrpc-request server :textDocument/hover (eglot--TextDocumentPositionParams)))
       (contents (plist-get reply :contents))
       (value (and contents (plist-get contents :value))))
  (princ (format "emacs: hover %S\n" (and value (car (split-string value "\n")))))
  (unless (and value (string-search "**D1**, columns 26-31: 13 ft 4 1/2 in" value))
    (fault "hover: %S" value)))

;; Shut down and exit as a client does; the server ends with status 0.
;; (eglot-shutdown would kill the process as soon as exit is sent.)
(let ((proc (jsonrpc--process server)))
  (jsonrpc-request server :shutdown nil)
  (jsonrpc-notify server :exit nil)
  (let ((deadline (+ (float-time) 10)))
    (while (and (process-live-p proc) (< (float-time) deadline))
      (accept-process-output nil 0.1)))
  (unless (and (not (process-live-p proc)) (= (process-exit-status proc) 0))
    (fault "the server ended with %s" (process-exit-status proc))))

(if faults
    (progn (dolist (f (reverse faults)) (message "%s" f)) (kill-emacs 1))
  (princ (format "%d diagnostics and the hover as the check and the model give them\n"
                 (length want)))
  (kill-emacs 0))
;;; emacs_client.el ends here
