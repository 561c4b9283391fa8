/*
 * Gives the grids' header lists their lookups: each entry pairs a text with a variant, and the
 * typed getters read that variant without throwing when it holds another kind. Records come back
 * as shared pointers, so a caller's copy outlives a later Clear, Delete or reset of the list.
 */
#include "grading/qovUHeaders.h"

#include <QStringList>

QString PosRegText(qint32 iSitPosReg)
{
    return (QStringLiteral("00") + QString::number(iSitPosReg)).right(2);
}

std::optional<qint32> HeaderId(const THeaderObject& object)
{
    // An entry can hold the right kind with a null pointer; the second test sends it on to nullopt
    // instead of dereferencing it.
    if (const auto* mat = std::get_if<std::shared_ptr<TRecMat>>(&object); mat && *mat)
        return (*mat)->iId;
    if (const auto* cmp = std::get_if<std::shared_ptr<TRecCmp>>(&object); cmp && *cmp)
        return (*cmp)->iCmpScaId;
    return std::nullopt;
}

void THeaderList::ResetWithPlaceholder()
{
    m_entries.clear();
    m_entries.append({QString(), THeaderObject()});
}

void THeaderList::Insert(int index, const QString& text, THeaderObject object)
{
    m_entries.insert(index, {text, std::move(object)});
}

std::shared_ptr<TRecMat> THeaderList::Mat(int index) const
{
    const auto* p = std::get_if<std::shared_ptr<TRecMat>>(&m_entries.at(index).Object);
    return p ? *p : nullptr;
}

std::shared_ptr<TRecCmp> THeaderList::Cmp(int index) const
{
    const auto* p = std::get_if<std::shared_ptr<TRecCmp>>(&m_entries.at(index).Object);
    return p ? *p : nullptr;
}

std::shared_ptr<TRecAna> THeaderList::Ana(int index) const
{
    const auto* p = std::get_if<std::shared_ptr<TRecAna>>(&m_entries.at(index).Object);
    return p ? *p : nullptr;
}

std::optional<qint32> THeaderList::Integer(int index) const
{
    const auto* p = std::get_if<qint32>(&m_entries.at(index).Object);
    return p ? std::optional<qint32>(*p) : std::nullopt;
}

int THeaderList::IndexOf(const QString& text) const
{
    // The scan is case-sensitive and stops at the first match, so after ResetWithPlaceholder an
    // empty text finds index 0.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).Text == text)
            return i;
    return -1;
}

QStringList THeaderList::Texts() const
{
    QStringList texts;
    texts.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        texts.append(e.Text);
    return texts;
}
