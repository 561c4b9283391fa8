#pragma once
// Elementary string functions, the keyed password digest and the 16-bit scrambler of connection settings.
// Digest and scrambler work on the Windows-1252 codes of the texts, so that values stored by other installations
// are reproduced exactly.
#include <QByteArray>
#include <QString>

// The text without leading and trailing blanks and control characters.
QString TrimText(const QString& text);
// The first n characters; n below 1 means the whole text.
QString LeftStr(const QString& text, int n);
// The last n characters; the empty text when the text is shorter than n.
QString RightStr(const QString& text, int n);
// `count` characters from the 1-based position `from`; a count below 1 means to the end.
QString SubStr(const QString& text, int from, int count);
// The text prefixed with whole copies of `pad` (a blank when empty or NUL) until it is at least `width` long; a
// longer text is cut to `width`; a width below 1 means 80.
QString PadLeft(const QString& text, const QString& pad, int width);
QString Replicate(const QString& text, int n);

// A text of `length` characters (0: the text's length) between `low` and `high` (first characters; "0" and "9"
// when empty) derived from `text` and `key`. The key must not be empty (EQzInternalError).
QString KeyedDigest(const QString& text, const QString& key, int length, const QString& low, const QString& high);

// The default key of password digests.
inline constexpr char kQzDefaultDigestKey[] = "MoTereNuvalix";

// True when the typed password's digest (upper-case letters, the stored digest's length) equals the stored one.
// An empty key means the default key.
bool CheckPassword(const QString& typed, const QString& storedDigest, const QString& key);

// XOR scrambler with a 16-bit key that rolls on every output character; the result has the text's length.
QByteArray ScrambleString(const QByteArray& text, quint16 key);
QString ScrambleString(const QString& text, quint16 key);
// The inverse of ScrambleString: the key rolls on the scrambled character. Credentials are stored in this form, so
// that ScrambleString of the stored text is the clear text.
QByteArray UnscrambleString(const QByteArray& text, quint16 key);
QString UnscrambleString(const QString& text, quint16 key);
