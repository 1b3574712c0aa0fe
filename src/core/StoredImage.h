#pragma once

#include "core/Stream.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TApplicationList;

// A database image kept for later: the undo snapshot. It lives in an unnamed
// private file of the data folder, so that the copy of a large database costs
// page cache, which the system may write out and drop, rather than the
// program's own memory. It stays in memory when no such file can be made or
// written (no data folder, a full disk). Always held by a shared_ptr: its
// views share it.
class TStoredImage : public std::enable_shared_from_this<TStoredImage>
{
public:
    // The bytes, readable for as long as the view lives.
    class TView
    {
    public:
        ~TView();
        TView(const TView&) = delete;
        TView& operator=(const TView&) = delete;
        std::string_view bytes() const { return {m_data, m_size}; }

    private:
        friend class TStoredImage;
        TView() = default;
        std::shared_ptr<const TStoredImage> m_image; // not written while viewed
        const char* m_data = nullptr;
        std::size_t m_size = 0;
        void* m_mapping = nullptr;
        std::string m_copy; // when the file cannot be mapped
    };

    // `folder`: where the file goes; empty keeps the image in memory.
    explicit TStoredImage(const QString& folder);
    ~TStoredImage();
    TStoredImage(const TStoredImage&) = delete;
    TStoredImage& operator=(const TStoredImage&) = delete;

    // Replaces the bytes by the list's image; `marks` as TDatabaseFile::Image
    // notes them. Raises only when not even memory can take it.
    void Write(const TApplicationList& list, std::vector<TWriteMark>* marks);
    std::size_t size() const { return m_size; }
    bool inFile() const { return m_fd >= 0; }
    std::shared_ptr<const TView> View() const;

private:
    bool writeFile(const TApplicationList& list, std::vector<TWriteMark>* marks);
    void closeFile();

    QString m_folder;
    int m_fd = -1;
    std::size_t m_size = 0;
    std::string m_memory;
};

} // namespace tv
