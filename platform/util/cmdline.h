// Splits a command line (the part after the program name) into arguments.
#pragma once

class CLIST;

// Appends each argument as a new heap string to the list and returns the list's count.
// Blank form: arguments are separated by runs of blanks. Quoted form (the line begins with a
// quotation mark): every argument is enclosed in quotation marks, separated by blanks; an
// argument that does not begin with a quotation mark stops the splitting, and an unterminated
// one is dropped. Double-byte characters are never split. An empty line gives 0.
int CommandLine_Parse(const char* line, CLIST* list);
