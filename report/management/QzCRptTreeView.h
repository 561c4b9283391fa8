#pragma once
// The tree of the reports kept in the database for one application: its folders, nested, with their templates and
// custom reports. The command container makes one per report command and gives it the application code and the
// command, whose events may veto and follow every action of the tree.
#include "framework/QzCTreeView.h"

#include <QIcon>
#include <QPointer>
#include <QString>

class TQzAttReport;

class TQzRptTreeView : public TQzRptTreeViewIntf {
    Q_OBJECT
public:
    explicit TQzRptTreeView(QWidget* owner = nullptr);
    ~TQzRptTreeView() override;

    QString CodAppl() const { return m_codAppl; }
    // Stores the code and refreshes the tree.
    void SetCodAppl(const QString& code) override;
    // Templates cannot be changed, only custom reports; a fill turns it off.
    bool TemplateReadOnly = true;

    void SetActivation(TQzAttReport* activation) override;
    TQzAttReport* Activation() const;

    void FillTree() override;

    // The image of a node kind.
    QIcon KindIcon(int kind) const;

private:
    QString m_codAppl;
    QPointer<TQzAttReport> m_activation;
};
