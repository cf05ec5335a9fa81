/* What GNU readline costs at start: a minimal program that asks the
   calculator's first question as its prompt, reads one line with readline and
   puts the terminal back. The bench weighs the program's start-up time and
   resident memory against this one's, as against the libedit program's. */

#include <readline/readline.h>
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  char* line = readline("ENTER 3 MONTH TREASURY BILL YIELD (%) [ 4.55 ] ? ");
  free(line);
  return 0;
}
