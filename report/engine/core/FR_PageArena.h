#pragma once
// Room for the record streams of prepared pages: large blocks handed out front to back, so that a report of
// thousands of pages is not thousands of heap arrays, each faulted in 4 KiB at a time. A page's stream is a
// QByteArray over its room (QByteArray::fromRawData): nothing is handed back before Release, so every such array,
// and every copy of one, stays valid as long as the page list that owns the arena keeps it.
#include <QtGlobal>

#include <vector>

class TfrPageArena {
public:
    TfrPageArena() = default;
    ~TfrPageArena();
    TfrPageArena(const TfrPageArena&) = delete;
    TfrPageArena& operator=(const TfrPageArena&) = delete;

    // Room for `bytes` bytes; throws std::bad_alloc when the system has none.
    char* Allocate(qsizetype bytes);
    // Grows the room at `at`, `from` bytes long, to `to` bytes where it stands: only the last room handed out, and
    // only within its block. False otherwise (nothing changed).
    bool Extend(const char* at, qsizetype from, qsizetype to);
    // Gives the end of the last room handed out, past its first `keep` bytes, back to the next Allocate.
    void Trim(const char* at, qsizetype from, qsizetype keep);
    // Frees every block: every array over the arena's room is invalid from then on.
    void Release();
    // Counts the releases: room handed out under another generation is gone.
    quint64 Generation() const { return m_generation; }
    // How much was mapped (the blocks' sizes).
    qsizetype Mapped() const { return m_mapped; }

private:
    struct Block {
        char* base;
        qsizetype size;
    };
    std::vector<Block> m_blocks;
    char* m_free = nullptr;  // the next byte to hand out in the last block
    char* m_end = nullptr;
    qsizetype m_mapped = 0;
    quint64 m_generation = 0;
};
