#pragma once
// The OLE object. Linux has no OLE: the embedded object is kept as the bytes a template holds and written back
// unchanged, and the view draws the placeholder of an empty one.
#include "report/engine/core/FR_ClassView.h"

#include <QByteArray>

class TfrOLEView : public TfrView {
public:
    TfrOLEView();
    QString ClassName() const override { return QStringLiteral("TfrOLEView"); }

    // The embedded object's bytes as stored; empty when the view holds none.
    QByteArray OleData;
    // Whether the view holds an object (a stored object may be empty).
    bool Present = false;
    bool HasObject() const { return Present; }

    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    void DescribeProperties() override;
    void LoadFromBlobField(TField& field) override;
    void Draw(TCanvas& canvas) override;
    // The record has no length: in a template the data runs to the end of the object's frame. Where no frame
    // end is known (templates before version 24, prepared pages) a view holding data cannot be read past.
    void LoadFromStream(QIODevice& stream) override;
    // A prepared page gets the byte 0: the data has no length and could not be read back there.
    void SaveToStream(QIODevice& stream) override;
    void ShowEditor() override;
};
