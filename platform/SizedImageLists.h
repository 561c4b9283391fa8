#pragma once
// Image lists kept by cell size, as the speed buttons of the control library and of the report engine share the
// glyph variants they build: the last list of a size is reused, and a list that holds nothing any more is freed.
#include <QImage>

#include <memory>
#include <vector>

// `List` has Width(), Height(), Count() and a (width, height) constructor.
template <class List>
class TSizedLists {
public:
    // The last list of that size, or a new one added at the end.
    List* ListFor(int width, int height)
    {
        for (auto it = m_lists.rbegin(); it != m_lists.rend(); ++it)
            if ((*it)->Width() == width && (*it)->Height() == height)
                return it->get();
        m_lists.push_back(std::make_unique<List>(width, height));
        return m_lists.back().get();
    }
    // Frees the list when it holds nothing any more.
    void Release(List* list)
    {
        if (!list || list->Count() != 0)
            return;
        for (auto it = m_lists.begin(); it != m_lists.end(); ++it)
            if (it->get() == list) {
                m_lists.erase(it);
                return;
            }
    }
    bool Empty() const { return m_lists.empty(); }
    int ListCount() const { return static_cast<int>(m_lists.size()); }

private:
    std::vector<std::unique_ptr<List>> m_lists;
};

// The image as 32-bit ARGB with every pixel of the key colour (its alpha ignored) made transparent.
QImage ImageWithKeyTransparent(const QImage& image, QRgb key);

// A picture with an alpha channel laid on `back` (its soft edges blended into it) as 32-bit RGB, the form in which
// the speed buttons keep a glyph with its transparent colour; a picture without alpha only converted.
QImage GlyphOnColour(const QImage& image, QRgb back);

// The disabled look of a speed button's glyph: every pixel that is drawn (neither the transparent `key`, nor the
// button face `back`, nor white) becomes `shadow`, with `highlight` one pixel right and down, on `back`. Pictures in
// any colour keep their shape in grey, not only black ones.
QImage EmbossedGlyph(const QImage& image, QRgb key, QRgb back, QRgb highlight, QRgb shadow);
