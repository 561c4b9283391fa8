#pragma once
// The record commands of the framework's data frames. Their enabling follows the framework data source's own
// edit state (not the data set's), and their commands run the data source's operations. Every action can be
// locked, which disables it; the insert and edit locks also tell the data source, whose controls then refuse the
// key that would start an insert or an edit. The target must be a TQzDataSource: another data source is an
// invalid type-cast error.
#include "platform/data/DBActns.h"

#include <initializer_list>

class TDataSet;
class TQzDataSource;

namespace QzActions {

// The target as a framework data source; EInvalidCast "Invalid class typecast" otherwise.
TQzDataSource* Source(QObject* target);
// The data source's edit state is one of `states`, it is enabled, its data set open and the data set's controls
// not disabled.
bool SourceStateIn(const TQzDataSource* source, std::initializer_list<quint8> states);
// Not at once at the beginning and at the end.
bool NotEmpty(const TDataSet* dataSet);
// An action's error shown as the framework shows exceptions.
void ShowError(const std::exception& error);

}  // namespace QzActions

// The lock and the error display every record command shares; the commands differ in their enabling and running.
template <class Action>
class TQzLockableAction : public Action {
public:
    using Action::Action;
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked)
    {
        if (locked == m_locked)
            return;
        m_locked = locked;
        LockChanged(locked);
        this->Update();
    }

protected:
    void HandleError(const std::exception& error) override { QzActions::ShowError(error); }
    // Runs between the lock's change and the new enabling.
    virtual void LockChanged(bool locked) {}
    bool m_locked = false;
};

class TQzDataSetFirst : public TQzLockableAction<TDataSetFirst> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
};

class TQzDataSetPrior : public TQzLockableAction<TDataSetPrior> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
};

class TQzDataSetNext : public TQzLockableAction<TDataSetNext> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
};

class TQzDataSetLast : public TQzLockableAction<TDataSetLast> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
};

class TQzDataSetInsert : public TQzLockableAction<TDataSetInsert> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

protected:
    // Also sets the data source's InsertLocked.
    void LockChanged(bool locked) override;
};

class TQzDataSetDelete : public TQzLockableAction<TDataSetDelete> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

class TQzDataSetEdit : public TQzLockableAction<TDataSetEdit> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

protected:
    // Also sets the data source's EditLocked.
    void LockChanged(bool locked) override;
};

class TQzDataSetPost : public TQzLockableAction<TDataSetPost> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

class TQzDataSetCancel : public TQzLockableAction<TDataSetCancel> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

class TQzDataSetRefresh : public TQzLockableAction<TDataSetRefresh> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

// Moves the row to the trash, or back when it is there; only on a key table with a trash column.
class TQzDataSetTrash : public TQzLockableAction<TDataSetAction> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};

// Ends the row's validity, or opens it again; only on a key table with a validity-end column.
class TQzDataSetDisable : public TQzLockableAction<TDataSetAction> {
    Q_OBJECT
public:
    using TQzLockableAction::TQzLockableAction;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};
