/* What a line editor library costs at start: a minimal libedit program that
   asks the calculator's first question as its prompt, reads one line with
   el_gets and puts the terminal back. The bench weighs the program's start-up
   time and resident memory against this one's. */

#include <histedit.h>
#include <stdio.h>

static const char *FirstQuestion(EditLine *editor) {
  (void)editor;
  return "ENTER 3 MONTH TREASURY BILL YIELD (%) [ 4.55 ] ? ";
}

int main(int argc, char **argv) {
  EditLine *editor = el_init(argc > 0 ? argv[0] : "libedit_first_screen", stdin, stdout, stderr);
  if (editor == NULL) return 1;
  el_set(editor, EL_PROMPT, FirstQuestion);
  int count = 0;
  (void)el_gets(editor, &count);
  el_end(editor);
  return 0;
}
