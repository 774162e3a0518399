// shell/main.cpp: kova's entry. The program takes no command-line parameters.
#include "shell/shell.h"

int main() { shell::run(); }
