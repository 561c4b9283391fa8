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

}  // namespace QzActions

class TQzDataSetFirst : public TDataSetFirst {
    Q_OBJECT
public:
    using TDataSetFirst::TDataSetFirst;
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};

class TQzDataSetPrior : public TDataSetPrior {
    Q_OBJECT
public:
    using TDataSetPrior::TDataSetPrior;
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};

class TQzDataSetNext : public TDataSetNext {
    Q_OBJECT
public:
    using TDataSetNext::TDataSetNext;
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};

class TQzDataSetLast : public TDataSetLast {
    Q_OBJECT
public:
    using TDataSetLast::TDataSetLast;
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};

class TQzDataSetInsert : public TDataSetInsert {
    Q_OBJECT
public:
    using TDataSetInsert::TDataSetInsert;
    bool Locked() const { return m_locked; }
    // Also sets the data source's InsertLocked.
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};

class TQzDataSetDelete : public TDataSetDelete {
    Q_OBJECT
public:
    using TDataSetDelete::TDataSetDelete;
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};

class TQzDataSetEdit : public TDataSetEdit {
    Q_OBJECT
public:
    using TDataSetEdit::TDataSetEdit;
    bool Locked() const { return m_locked; }
    // Also sets the data source's EditLocked.
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};

class TQzDataSetPost : public TDataSetPost {
    Q_OBJECT
public:
    using TDataSetPost::TDataSetPost;
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};

class TQzDataSetCancel : public TDataSetCancel {
    Q_OBJECT
public:
    using TDataSetCancel::TDataSetCancel;
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};

class TQzDataSetRefresh : public TDataSetRefresh {
    Q_OBJECT
public:
    using TDataSetRefresh::TDataSetRefresh;
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};

// Moves the row to the trash, or back when it is there; only on a key table with a trash column.
class TQzDataSetTrash : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};

// Ends the row's validity, or opens it again; only on a key table with a validity-end column.
class TQzDataSetDisable : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

protected:
    void HandleError(const std::exception& error) override;

private:
    bool m_locked = false;
};
