#pragma once
// The class library's data-set actions: commands on the data set of a data source (move, insert, edit, delete,
// post, cancel, refresh) whose enabling follows that data set. The class library updates actions when the
// program is idle; here an action recomputes Enabled at once on every change its data source reports, so code
// and tests read it without an event loop.
#include "platform/data/DataSource.h"

#include <QAction>
#include <QPointer>

#include <exception>
#include <memory>

class TDataSet;

class TDataSetAction : public QAction {
    Q_OBJECT
public:
    explicit TDataSetAction(QObject* owner = nullptr);
    ~TDataSetAction() override;

    TDataSource* DataSource() const { return m_dataSource.data(); }
    void SetDataSource(TDataSource* source);

    // The action works on a data source that has a data set.
    virtual bool HandlesTarget(QObject* target) const;
    // Sets Enabled from the target's state; the base class enables while the data set is open.
    virtual void UpdateTarget(QObject* target);
    // Runs the command on the target; the base class does nothing.
    virtual void ExecuteTarget(QObject* target);

    // Enabled recomputed: UpdateTarget on the data source when the action handles it, disabled otherwise. An
    // error of UpdateTarget leaves the action disabled.
    void Update();
    // Runs ExecuteTarget on the data source when the action handles it, then updates the action. Errors
    // propagate; a click on the action (QAction::trigger) hands them to HandleError instead.
    bool Execute();

protected:
    // The data set of a target that is a data source, none otherwise.
    static TDataSet* GetDataSet(QObject* target);
    // Shows an error that a click on the action raised (nothing may cross the event loop): a message box with
    // its text.
    virtual void HandleError(const std::exception& error);

private:
    class Link;
    void Triggered();

    QPointer<TDataSource> m_dataSource;
    std::unique_ptr<Link> m_link;
};

// Moves to the first record; enabled while the data set is not at its beginning.
class TDataSetFirst : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

// Moves to the previous record; enabled while the data set is not at its beginning.
class TDataSetPrior : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

// Moves to the next record; enabled while the data set is not at its end.
class TDataSetNext : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

// Moves to the last record; enabled while the data set is not at its end.
class TDataSetLast : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

// Inserts a record; enabled while the data set can be modified.
class TDataSetInsert : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

// Deletes the current record; enabled while there is one and the data set can be modified.
class TDataSetDelete : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

// Starts editing; enabled while the data set can be modified and is not editing already.
class TDataSetEdit : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

// Posts the record being edited or inserted; enabled only then.
class TDataSetPost : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

// Cancels the record being edited or inserted; enabled only then.
class TDataSetCancel : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

// Reads the data again; enabled while the data set is open.
class TDataSetRefresh : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};
