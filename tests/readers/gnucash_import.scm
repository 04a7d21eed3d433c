;; Imports one QIF file with GnuCash's own QIF importer, taking the steps of its import assistant
;; with no window and no question, and prints what the import made, one line each, sorted:
;;
;;   account  FULL-NAME  TYPE                      every account of the new account tree
;;   txn  YYYY-MM-DD  DESCRIPTION  TOTAL  SPLITS   every transaction; TOTAL is the value of its
;;                                                 split in the file's own account, SPLITS every
;;                                                 split as ACCOUNT=VALUE, sorted, joined by ;
;;
;;   split  YYYY-MM-DD  DESCRIPTION  ACCOUNT  VALUE  MEMO
;;                                                 with --split-memos only, instead of the
;;                                                 above: every split, with its own memo
;;
;; fields separated by tabs, amounts with two decimals. Run it from a scratch folder, where
;; GnuCash leaves its transaction log, with the package's library folders (those of the .so
;; files that `dpkg -L gnucash` lists) on the library path, as run_readers.sh does:
;;
;;   cd SCRATCH && HOME=SCRATCH LANG=C.UTF-8 TZ=UTC LD_LIBRARY_PATH=GNUCASH-LIBRARY-FOLDERS \
;;     guile-3.0 --no-auto-compile gnucash_import.scm [--split-memos] /ABSOLUTE/FILE.qif [ACCOUNT]
;;
;; ACCOUNT is the account that a file without an !Account block is imported into, the name the
;; assistant would ask for; "Imported" when not given. A step that refuses the file or warns
;; about it ends the script with status 1 and the reason on the standard error.
(use-modules (gnucash engine) (gnucash app-utils) (gnucash core-utils) (gnucash qif-import)
             (ice-9 format) (srfi srfi-1))

(define (fail . parts)
  (let ((port (current-error-port)))
    (display "gnucash_import.scm: " port)
    (for-each (lambda (part) (display part port)) parts)
    (newline port)
    (exit 1)))

(define split-memos (and (pair? (cdr (command-line)))
                         (string=? (cadr (command-line)) "--split-memos")))
(define arguments (if split-memos (cddr (command-line)) (cdr (command-line))))
(unless (<= 1 (length arguments) 2)
  (fail "usage: gnucash_import.scm [--split-memos] FILE.qif [ACCOUNT]"))
(define qif-path (car arguments))
(define default-account (if (null? (cdr arguments)) "Imported" (cadr arguments)))

;; Without the preferences of the program's window the separator is "."; the assistant's ":"
;; files a category Auto:Fuel under Auto.
(gnc-set-account-separator ":")

(define qif (make-qif-file))

(let ((read (qif-file:read-file qif qif-path (make-ticker-map) #f)))
  (unless (null? read) (fail "reading refused: " read)))

;; A file whose dates all fit both month and day orders asks for the order; ledgrix writes
;; month first.
(let ((parsed (qif-file:parse-fields qif #f)))
  (cond ((null? parsed))
        ((and (pair? parsed) (eq? (car parsed) #t) (= 1 (length (cdr parsed)))
              (memq 'm-d-y (or (qif-file:parse-fields-results (cdr parsed) 'date) '())))
         (qif-file:reparse-dates qif 'm-d-y))
        (else (fail "parsing refused: " parsed))))

(unless (qif-file:check-from-acct qif) (qif-import:fix-from-acct qif default-account))

(define prefs (qif-import:load-map-prefs))
(define known-accounts (list-ref prefs 0))
(define account-map (list-ref prefs 1))
(define category-map (list-ref prefs 2))
(define memo-map (list-ref prefs 3))
(define security-map (list-ref prefs 4))
(qif-dialog:make-account-display (list qif) account-map known-accounts)
(qif-dialog:make-category-display (list qif) category-map known-accounts)
(qif-dialog:make-memo-display (list qif) memo-map known-accounts)

;; The currency is named as the assistant's list shows it, "USD (US Dollar)".
(define currency
  (gnc-commodity-get-printname
   (gnc-commodity-table-lookup (gnc-commodity-table-get-table (gnc-get-current-book))
                               (GNC-COMMODITY-NS-CURRENCY) "USD")))

(define root
  (qif-import:qif-to-gnc (list qif) account-map category-map memo-map security-map currency #\n
                         #f))
(when (or (boolean? root) (symbol? root)) (fail "conversion refused: " root))

;; The GnuCash accounts that the file's own accounts became: the near side of every transaction.
(define own-accounts
  (hash-fold (lambda (name entry found)
               (if (qif-map-entry:display? entry)
                   (cons (qif-map-entry:gnc-name entry) found)
                   found))
             '() account-map))

(define (amount->string value)
  (let ((cents (* 100 value)))
    (if (integer? cents)
        (format #f "~a~d.~2,'0d" (if (negative? cents) "-" "") (quotient (abs cents) 100)
                (remainder (abs cents) 100))
        (number->string value))))

(define (transaction-line txn)
  (let* ((splits (xaccTransGetSplitList txn))
         (account-of (lambda (split) (gnc-account-get-full-name (xaccSplitGetAccount split))))
         (total (apply + (map xaccSplitGetValue
                              (filter (lambda (split) (member (account-of split) own-accounts))
                                      splits)))))
    (string-join (list "txn"
                (gnc-print-time64 (xaccTransGetDate txn) "%Y-%m-%d")
                (xaccTransGetDescription txn)
                (amount->string total)
                (string-join (sort (map (lambda (split)
                                   (string-append (account-of split) "="
                                                  (amount->string (xaccSplitGetValue split))))
                                 splits)
                            string<?)
                      ";"))
          "\t")))

(define (account-line account)
  (string-join (list "account" (gnc-account-get-full-name account)
              (xaccAccountTypeEnumAsString (xaccAccountGetType account)))
        "\t"))

(define (split-lines txn)
  (map (lambda (split)
         (string-join (list "split"
                            (gnc-print-time64 (xaccTransGetDate txn) "%Y-%m-%d")
                            (xaccTransGetDescription txn)
                            (gnc-account-get-full-name (xaccSplitGetAccount split))
                            (amount->string (xaccSplitGetValue split))
                            (xaccSplitGetMemo split))
                      "\t"))
       (xaccTransGetSplitList txn)))

(for-each (lambda (line) (display line) (newline))
          (sort (if split-memos
                    (append-map split-lines (gnc:account-tree-get-transactions root))
                    (append (map account-line (gnc-account-get-descendants-sorted root))
                            (map transaction-line (gnc:account-tree-get-transactions root))))
                string<?))
