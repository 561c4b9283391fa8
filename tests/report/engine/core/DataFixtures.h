#pragma once
// Data sets of the data-set layer for the engine's data tests: a five-row table of pupils, placed on objects
// that stand for a form, a frame on it and a data module.
#include "platform/DataModule.h"
#include "platform/Screen.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QObject>

// iId 1..5, sName "Anna".."Elena" (row 4 Null), bOk alternating (row 5 Null), rMark 6.5 + row (row 3 Null).
inline void FillPupils(TDataSet& ds)
{
    TFieldDefs& defs = ds.FieldDefs();
    defs.Add(QStringLiteral("iId"), ftInteger);
    defs.Add(QStringLiteral("sName"), ftString, 20);
    defs.Add(QStringLiteral("bOk"), ftBoolean);
    defs.Add(QStringLiteral("rMark"), ftFloat);
    defs.Add(QStringLiteral("lBig"), ftLargeint);
    defs.Add(QStringLiteral("Voto finale.1"), ftInteger);  // a name with a point and a blank
    ds.CreateDataSet();
    const char* names[] = {"Anna", "Bruno", "Carla", nullptr, "Elena"};
    for (int i = 1; i <= 5; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("iId"))->SetAsInteger(i);
        if (names[i - 1])
            ds.FieldByName(QStringLiteral("sName"))->SetAsString(QString::fromLatin1(names[i - 1]));
        if (i != 5)
            ds.FieldByName(QStringLiteral("bOk"))->SetAsBoolean(i % 2 == 1);
        if (i != 3)
            ds.FieldByName(QStringLiteral("rMark"))->SetAsFloat(6.5 + i);
        ds.FieldByName(QStringLiteral("lBig"))->SetAsLargeInt(10000000000LL * i);
        ds.FieldByName(QStringLiteral("Voto finale.1"))->SetAsInteger(i * 10);
        ds.Post();
    }
    ds.First();
}

// Stands for the window library's frame base, which a test without widgets cannot create: the engine tells
// frames by this class name.
class TFrame : public QObject {
    Q_OBJECT
};

// A form "fmMain" (global) holding the data set "cdsPupils"; a frame "frGrid" on it holding "cdsGrid"; a data
// module "dmData" holding "cdsYears".
struct ComponentWorld {
    QObject form;
    QObject* frame = nullptr;
    TClientDataSet* pupils = nullptr;
    TClientDataSet* grid = nullptr;
    TClientDataSet* years = nullptr;
    TDataModule module;

    ComponentWorld()
    {
        form.setObjectName(QStringLiteral("fmMain"));
        Screen::AddForm(&form);
        auto* panel = new QObject(&form);  // an unnamed container: its children still belong to the form
        pupils = new TClientDataSet(panel);
        pupils->setObjectName(QStringLiteral("cdsPupils"));
        FillPupils(*pupils);
        frame = new TFrame;
        frame->setParent(&form);
        frame->setObjectName(QStringLiteral("frGrid"));
        grid = new TClientDataSet(frame);
        grid->setObjectName(QStringLiteral("cdsGrid"));
        FillPupils(*grid);
        module.setObjectName(QStringLiteral("dmData"));
        years = new TClientDataSet(&module);
        years->setObjectName(QStringLiteral("cdsYears"));
        FillPupils(*years);
    }
    ~ComponentWorld() { Screen::RemoveForm(&form); }
};
