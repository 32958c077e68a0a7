#pragma once
// Deflating the files of a backup ahead of the archive writer, on every core.
// A large file is cut into pieces that are deflated each on its own, primed with
// the last 32 KB before the piece, and ended on a byte boundary: joined in order
// they make one raw Deflate stream, as one deflate call over the whole file
// would. Only a bounded window of pieces waits for the writer, so memory stays
// flat however large the data file is.

#include <condition_variable>
#include <mutex>
#include <QByteArray>
#include <QString>
#include <thread>
#include <vector>
#include <zlib.h>

namespace notella
{

class ParallelDeflater
{
public:
    struct File {
        QString path;
        qint64 size = 0; // as listed; the last piece reads on to the end of the file
    };
    struct Piece {
        QByteArray data; // raw Deflate; the last piece of a file ends the stream
        qint64 read = 0; // bytes of the file it holds
        quint32 crc = 0; // CRC-32 of those bytes
        QString error;   // why the file could not be taken; empty when all is well
    };

    static constexpr qint64 kPieceSize = qint64(1) << 20;

    // Starts the workers at once; threads 0 means one for every core.
    ParallelDeflater(const std::vector<File> &files, int level, int threads = 0,
                     qint64 pieceSize = kPieceSize);
    ~ParallelDeflater();
    ParallelDeflater(const ParallelDeflater &) = delete;
    ParallelDeflater &operator=(const ParallelDeflater &) = delete;

    int pieceCount(int file) const { return m_firstJob[size_t(file) + 1] - m_firstJob[size_t(file)]; }
    // Waits for a file's piece, taken in order, and hands it over.
    Piece take(int file, int piece);

private:
    struct Job {
        int file = 0;
        qint64 offset = 0;
        qint64 length = 0; // ignored for the last piece
        bool last = false;
        bool done = false;
        bool taken = false;
        Piece piece;
        // The bytes before the piece as this piece read them and the end of the piece as it
        // read it: they differ when the file changed between the two reads.
        quint32 dictCrc = 0;
        qint64 dictLength = 0;
        quint32 tailCrc = 0;
        qint64 tailLength = 0;
    };

    struct Streams {
        z_stream best{};
        z_stream store{};
        z_stream probe{};
    };
    void work();
    void deflatePiece(Job &job, Streams &streams);

    std::vector<File> m_files;
    std::vector<Job> m_jobs;
    std::vector<int> m_firstJob;
    int m_level;
    size_t m_ahead; // pieces that may be done or under way before the writer takes them

    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_next = 0;  // the next job a worker starts
    size_t m_taken = 0; // jobs before this one are handed over
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

} // namespace notella
