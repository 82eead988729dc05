;;; takeoff-deck.el --- Takeoff decks with the takeoff language server  -*- lexical-binding: t; -*-

;; A major mode for takeoff decks (*.deck, *.dck) and its entry for eglot
;; (built into Emacs 29; a package before), which runs `takeoff --lsp'.
;; Cards are 80 columns: tabs are blanks and lines do not wrap.

;;; Code:

(defgroup takeoff-deck nil "Takeoff decks." :group 'languages)

(defcustom takeoff-deck-command "takeoff"
  "The takeoff program; eglot runs it as `takeoff --lsp'."
  :type 'string)

;;;###autoload
(define-derived-mode takeoff-deck-mode fundamental-mode "Takeoff"
  "Major mode for takeoff decks of 80-column card images."
  (setq-local indent-tabs-mode nil)
  (setq-local truncate-lines t)
  (setq-local fill-column 80)
  (when (fboundp 'display-fill-column-indicator-mode)
    (display-fill-column-indicator-mode 1)))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.\\(deck\\|dck\\)\\'" . takeoff-deck-mode))

(defun takeoff-deck--server (&optional _interactive)
  "The server's command line, as `takeoff-deck-command' says when eglot starts."
  (list takeoff-deck-command "--lsp"))

(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs '(takeoff-deck-mode . takeoff-deck--server)))

(provide 'takeoff-deck)
;;; takeoff-deck.el ends here
