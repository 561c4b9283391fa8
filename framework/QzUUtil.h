#pragma once
// Text, number and SQL-literal utilities shared by the framework's units. Positions are 1-based character
// positions; 0 means not found.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The text with a trailing path separator ("/"); the empty text gives "/".
QString AddTrailingBackslash(const QString& text);

// True when `pattern` occurs in `text` starting exactly at `position`. An empty pattern, or one that would run
// past the end, gives false.
bool MatchAt(const QString& text, const QString& pattern, int position);

// First occurrence of `pattern` that is not inside a stretch enclosed by `quote`; an empty quote makes it a plain
// search.
int PosOutsideQuotes(const QString& text, const QString& pattern, const QString& quote);
// Occurrences of `pattern` outside quoted stretches, found one after another.
int CountOutsideQuotes(const QString& pattern, const QString& text, const QString& quote);

// Position of the last occurrence of `pattern`, 0 when absent.
int LastPos(const QString& pattern, const QString& text);

// Position of `word` in `text`; with `wholeWord` only occurrences whose neighbours are not ASCII letters or digits
// count (an underscore separates).
int PosWord(const QString& word, const QString& text, bool wholeWord, bool caseSensitive);

// Position (from `start` on) of the SQL keyword `keyword` ("FROM", "ORDER BY") in `text`: without regard to case,
// as a whole word (its neighbours are not letters, digits, "_" or "$", which make up SQL names) and outside quoted
// strings and quoted names. The statement parser and the lookup edit search keywords through this one routine.
int PosSQLKeyword(const QString& keyword, const QString& text, int start = 1);

// Splits `text` at `separator` into `list` (cleared first); an empty separator leaves the list untouched.
void SplitText(const QString& text, const QString& separator, QStringList& list);
QString JoinText(const QStringList& list, const QString& separator);

// After trimming blanks: non-empty and made only of ASCII letters / digits; IsAlnumText is true when either is.
bool IsAlphaText(const QString& text);
bool IsDigitText(const QString& text);
bool IsAlnumText(const QString& text);

// Italian words of a whole number written in digits ("21" -> "ventuno"); at most the last 12 digits count.
// EConvertError when a teen group has a non-digit as units.
QString NumberToItalianWords(const QString& digits);

// The entity table of the parameter documents ("&" <-> "&amp;", "è" <-> "&egrave;", ...).
QString EscapeEntities(const QString& text);
QString UnescapeEntities(const QString& text);

// "1.0.0" -> 1, 0, 0; a missing or non-numeric last part is -1; a non-numeric part before a "." raises
// EConvertError.
void ParseVersion(const QString& text, int& major, int& minor, int& release);

// The value as an SQL literal: NULL, numbers with "." as decimal separator, dates through `dateFormat`, texts
// with their quote characters doubled, TRUE/FALSE, arrays as a list joined with ", ".
QString VariantToSqlLiteral(const QVariant& value, const QString& stringQuote, const QString& dateQuote,
                            const QString& numberQuote, const QString& dateFormat);

// Number of elements of a Variant array in `dimension` (arrays have one); 0 for anything else.
int VarArrayLength(const QVariant& value, int dimension);

// One pause of a retry loop: when tries are left, waits `pauseMs` under the hourglass cursor and counts one down.
void RetryWait(int& triesLeft, int pauseMs);

// The wait RetryWait makes (sleeping by default); tests put their own. An empty function restores the default.
// Returns the previous one.
using TRetryPause = std::function<void(int pauseMs)>;
TRetryPause SetRetryWaitPause(TRetryPause pause);
