#pragma once
// What an export writes reaches its file in large pieces. A file's own buffer hands the system 16 KiB at a time, and
// for the tens of megabytes of a long report the system calls cost as much again as the copying.
#include <QIODevice>

#include <memory>

class TfrWriteBuffer final : public QIODevice {
public:
    // Writes into `target` (open, best unbuffered) from its position on; the caller keeps it open while this is.
    explicit TfrWriteBuffer(QIODevice& target);
    ~TfrWriteBuffer() override;

    // Hands what is held to the target; false when the target refused it (errorString tells why).
    bool Flush();

    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    qint64 size() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QIODevice& m_target;
    std::unique_ptr<char[]> m_piece;  // one room for the life of the buffer: fresh memory costs faults
    qsizetype m_held = 0;
};
