#pragma once
// Statements of the languages that write few keywords and end no line with
// a semicolon: Python, R, Ruby, Lua, JavaScript, MATLAB and the like, as a
// few lines are copied from a notebook or a console ("df <-
// read.csv(\"data.csv\")", "summary(df)"). Their lines call a function,
// assign a value computed by one, or import a module; prose and values do
// neither in the way a program writes it.
#include <string_view>

namespace fenx {

// Called with a trimmed text that holds no structured data: every line of
// it (comments, closing brackets and continued lines aside) is a
// statement, two or more, or it is one statement that only a program
// writes (a call in a call, a chain of calls, an assignment of a list or a
// call ended with a semicolon).
bool is_statement_lines(std::string_view trimmed);

}  // namespace fenx
