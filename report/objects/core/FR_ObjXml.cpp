/*
 * Turns a text naming a data field into the XML attributes that bind an object to it: the text is
 * resolved first, then the data set's parents are climbed for the name to qualify it with.
 */
#include "report/objects/core/FR_ObjXml.h"

#include "platform/Components.h"
#include "platform/data/DataSet.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"

namespace {

// The form, frame or data module that holds a component; its parent when none does.
const QObject* OwnerOf(const QObject* component)
{
    for (const QObject* p = component->parent(); p; p = p->parent())
        if (Components::IsForm(p) || Components::IsDataModule(p) || Components::IsFrame(p))
            return p;
    return component->parent();
}

}  // namespace

void frWriteXmlFieldReference(QIODevice& stream, const QString& text)
{
    TDataSet* dataSet = nullptr;
    const QString field = frResolveFieldReference(text, dataSet);
    // Tested before the first write, so a failed lookup never leaves one attribute without the
    // other.
    if (!dataSet || field.isEmpty())
        return;
    const QObject* owner = OwnerOf(dataSet);
    // Without an owner the name keeps its leading dot, as in ".Orders".
    frWriteXmlAttribute(stream, QStringLiteral("DataSet"),
                        (owner ? owner->objectName() : QString()) + u'.' + dataSet->objectName());
    frWriteXmlAttribute(stream, QStringLiteral("DataField"), frEscapeXmlText(field));
}
