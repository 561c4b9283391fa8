#pragma once
// A label report built in code over a data set: a band per pupil with the name, the outcome as a check box, a
// rounded frame, a rounded rectangle and the pupil's code as an EAN-13.
#include "tests/report/engine/core/BuildFixtures.h"

#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Shape.h"
#include "report/objects/core/frBarcod.h"

class LabelReportTest : public BuildTest {
protected:
    // Pupils with their outcome and a code for their label.
    TClientDataSet* Pupils(const QVariantList& outcomes)
    {
        auto* ds = new TClientDataSet(form.get());
        ds->setObjectName(QStringLiteral("cdsAlunni"));
        ds->FieldDefs().Add(QStringLiteral("sNome"), ftString, 40);
        ds->FieldDefs().Add(QStringLiteral("bPromosso"), ftBoolean);
        ds->FieldDefs().Add(QStringLiteral("sEsito"), ftString, 10);
        ds->FieldDefs().Add(QStringLiteral("sCodice"), ftString, 20);
        ds->CreateDataSet();
        static const char* const names[] = {"Anna Rossi", "Bruno Verdi", "Carla Neri"};
        static const char* const codes[] = {"800312345678", "800312345685", "800312345692"};
        for (qsizetype i = 0; i < outcomes.size(); ++i) {
            ds->Append();
            ds->FieldByName(QStringLiteral("sNome"))->SetAsString(QString::fromLatin1(names[i % 3]));
            ds->FieldByName(QStringLiteral("bPromosso"))->SetAsBoolean(outcomes[i].toBool());
            ds->FieldByName(QStringLiteral("sEsito"))->SetAsString(outcomes[i].toString());
            ds->FieldByName(QStringLiteral("sCodice"))->SetAsString(QString::fromLatin1(codes[i % 3]));
            ds->Post();
        }
        ds->First();
        Source(ds);
        return ds;
    }

    // A label band per pupil: name, outcome box, label frame and the code under an EAN-13.
    void Labels(const QString& checkValue)
    {
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 80, QStringLiteral("frDBcdsAlunni"));
        Text(page, QStringLiteral("Nome"), 104, QStringLiteral("[cdsAlunni.sNome]"), 40, 200, 18);
        auto* box = new TfrCheckBoxView;
        box->Name = QStringLiteral("Check1");
        box->CheckStyle = csCheck;
        box->Memo = QStringList{checkValue};
        box->SetBounds(250, 104, 16, 16);
        page->Add(box);
        auto* frame = new TfrShapeView;
        frame->Name = QStringLiteral("Shape1");
        frame->ShapeKind = skRoundRectangle;
        frame->SetBounds(30, 101, 420, 76);
        page->Add(frame);
        auto* bar = new TfrBarCodeView;
        bar->Name = QStringLiteral("Bar1");
        bar->BarType = bcCodeEAN13;
        bar->Memo = QStringList{QStringLiteral("[cdsAlunni.sCodice]")};
        bar->SetBounds(300, 106, 95, 64);
        page->Add(bar);
        auto* rr = new TfrRoundRectView;
        rr->Name = QStringLiteral("RoundRect1");
        rr->Memo = QStringList{QStringLiteral("Esito")};
        rr->SetBounds(40, 130, 120, 36);
        page->Add(rr);
    }
};
