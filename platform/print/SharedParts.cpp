#include "platform/print/SharedParts.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace print {

namespace {

// Fewer repeated operations than this are not worth a form of their own.
constexpr size_t kLeastShared = 4;

class Key {
public:
    void Put(double v) { Bytes(&v, sizeof v); }
    void Put(bool v) { out_.push_back(v ? '\1' : '\0'); }
    void Put(char v) { out_.push_back(v); }
    void Put(const std::string& s) {
        Put(static_cast<double>(s.size()));
        out_.append(s);
    }
    void Put(TColor c) {
        out_.push_back(static_cast<char>(c.R));
        out_.push_back(static_cast<char>(c.G));
        out_.push_back(static_cast<char>(c.B));
    }
    void Put(const TFont& f) {
        Put(f.Name);
        Put(f.Size);
        Put(f.Bold);
        Put(f.Italic);
        Put(f.Underline);
        Put(f.Color);
        Put(f.Stretch);
    }
    void Bytes(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// The same number for pictures of the same bytes: the pages of a run carry
// copies of the same logos, compared once each rather than kept in every key.
class Pictures {
public:
    size_t Id(const std::vector<uint8_t>& bytes) {
        const size_t hash = std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        std::vector<std::pair<const std::vector<uint8_t>*, size_t>>& same = byHash_[hash];
        for (const auto& [known, id] : same)
            if (*known == bytes) return id;
        same.emplace_back(&bytes, next_);
        return next_++;
    }

private:
    std::unordered_map<size_t, std::vector<std::pair<const std::vector<uint8_t>*, size_t>>> byHash_;
    size_t next_ = 0;
};

// Every field of the operation: two operations of the same key draw the same.
std::string KeyOf(const TDrawOp& any, Pictures& pictures) {
    Key k;
    k.Put(static_cast<char>('a' + any.index()));
    if (const auto* t = std::get_if<TTextOp>(&any)) {
        k.Put(t->Left), k.Put(t->Top), k.Put(t->Width), k.Put(t->Height), k.Put(t->Text), k.Put(t->Font);
        k.Put(static_cast<char>(t->Alignment));
    } else if (const auto* l = std::get_if<TLineOp>(&any)) {
        k.Put(l->X1), k.Put(l->Y1), k.Put(l->X2), k.Put(l->Y2), k.Put(l->Weight), k.Put(l->Color), k.Put(l->Dash);
    } else if (const auto* r = std::get_if<TRectOp>(&any)) {
        k.Put(r->Left), k.Put(r->Top), k.Put(r->Width), k.Put(r->Height), k.Put(r->Filled), k.Put(r->FillColor);
        k.Put(r->PenWidth), k.Put(r->PenColor), k.Put(r->Radius);
    } else if (const auto* i = std::get_if<TImageOp>(&any)) {
        k.Put(i->Left), k.Put(i->Top), k.Put(i->Width), k.Put(i->Height);
        const double picture = static_cast<double>(pictures.Id(i->Picture));
        k.Put(picture);
    } else if (const auto* b = std::get_if<TBarcodeOp>(&any)) {
        k.Put(b->Left), k.Put(b->Top), k.Put(b->Height), k.Put(b->Narrow), k.Put(b->Ratio), k.Put(b->Pattern);
        k.Put(b->Color);
    } else if (const auto* f = std::get_if<TFormOp>(&any)) {
        const TPage* form = f->Form.get();
        k.Bytes(&form, sizeof form);
        k.Put(f->Left), k.Put(f->Top);
    }
    return k.Take();
}

// Ink only adds dark marks where it lies: drawn earlier or later over other
// ink it looks the same. A filled shape, a picture or a form covers.
bool Covers(const TDrawOp& any) {
    if (const auto* r = std::get_if<TRectOp>(&any)) return r->Filled;
    return std::holds_alternative<TImageOp>(any) || std::holds_alternative<TFormOp>(any);
}

// A rectangle (mm) that holds everything the operation marks, never less.
struct Box {
    double x0, y0, x1, y1;
    bool Meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

Box BoxOf(const TDrawOp& any) {
    constexpr double kMmPerPoint = 25.4 / 72.0;
    if (const auto* t = std::get_if<TTextOp>(&any)) {
        // no glyph of the fonts in use is wider than 1.1 em, and a character
        // takes at least one byte of the text
        const double em = t->Font.Size * kMmPerPoint;
        const double advance = static_cast<double>(t->Text.size()) * 1.1 * em * t->Font.Stretch;
        return {t->Left - advance, t->Top - em, t->Left + t->Width + advance, t->Top + std::max(t->Height, 2 * em)};
    }
    if (const auto* l = std::get_if<TLineOp>(&any))
        return {std::min(l->X1, l->X2) - l->Weight, std::min(l->Y1, l->Y2) - l->Weight,
                std::max(l->X1, l->X2) + l->Weight, std::max(l->Y1, l->Y2) + l->Weight};
    if (const auto* r = std::get_if<TRectOp>(&any))
        return {r->Left - r->PenWidth, r->Top - r->PenWidth, r->Left + r->Width + r->PenWidth,
                r->Top + r->Height + r->PenWidth};
    if (const auto* i = std::get_if<TImageOp>(&any)) return {i->Left, i->Top, i->Left + i->Width, i->Top + i->Height};
    if (const auto* b = std::get_if<TBarcodeOp>(&any)) {
        double width = 0;
        for (char e : b->Pattern) width += e == '1' ? b->Narrow * b->Ratio : b->Narrow;
        return {b->Left, b->Top, b->Left + width, b->Top + b->Height};
    }
    const auto& f = std::get<TFormOp>(any);
    if (!f.Form) return {f.Left, f.Top, f.Left, f.Top};
    return {f.Left, f.Top, f.Left + f.Form->Width, f.Top + f.Form->Height};
}

// Orders page sizes and the lists of operations they point at by content.
struct SameSignature {
    bool operator()(const std::tuple<double, double, const std::vector<size_t>*>& a,
                    const std::tuple<double, double, const std::vector<size_t>*>& b) const {
        if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
        if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
        return *std::get<2>(a) < *std::get<2>(b);
    }
};

bool MeetsAny(const Box& box, const std::vector<Box>& others) {
    for (const Box& o : others)
        if (box.Meets(o)) return true;
    return false;
}

}  // namespace

TSharedParts PlanSharedParts(const std::vector<const TPage*>& pages) {
    // each operation's key as a number, the same for the same key, and on
    // how many pages each is found
    std::vector<std::vector<size_t>> ids(pages.size());
    std::unordered_map<std::string, size_t> idOf;
    std::vector<size_t> pagesWith, lastPage;
    Pictures pictures;
    for (size_t p = 0; p < pages.size(); ++p) {
        ids[p].reserve(pages[p]->Ops.size());
        for (const TDrawOp& op : pages[p]->Ops) {
            auto [it, fresh] = idOf.try_emplace(KeyOf(op, pictures), idOf.size());
            const size_t id = it->second;
            if (fresh) {
                pagesWith.push_back(0);
                lastPage.push_back(p);
            }
            if (fresh || lastPage[id] != p) {
                lastPage[id] = p;
                ++pagesWith[id];
            }
            ids[p].push_back(id);
        }
    }

    // which operations of each page may move into a form
    std::vector<std::vector<bool>> moves(pages.size());
    std::vector<std::vector<size_t>> signature(pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        const TPage& page = *pages[p];
        moves[p].assign(page.Ops.size(), false);
        // what stays on the page before the operation looked at: any
        // operation, and the covering ones
        std::vector<Box> staying, coverings;
        std::vector<size_t> sig;
        for (size_t i = 0; i < page.Ops.size(); ++i) {
            const TDrawOp& op = page.Ops[i];
            const bool repeated = pagesWith[ids[p][i]] >= 2;
            const bool covers = Covers(op);
            const Box box = BoxOf(op);
            // drawn first, a covering operation goes under what stayed before
            // it; ink goes under the covering operations that stayed before it
            const bool move = repeated && !MeetsAny(box, covers ? staying : coverings);
            if (move) {
                moves[p][i] = true;
                sig.push_back(ids[p][i]);
            } else {
                staying.push_back(box);
                if (covers) coverings.push_back(box);
            }
        }
        if (sig.size() >= kLeastShared) signature[p] = std::move(sig);
    }

    // pages of the same size and the same moving operations share one form
    std::map<std::tuple<double, double, const std::vector<size_t>*>, std::vector<size_t>, SameSignature> bySignature;
    for (size_t p = 0; p < pages.size(); ++p)
        if (!signature[p].empty())
            bySignature[std::make_tuple(pages[p]->Width, pages[p]->Height, &signature[p])].push_back(p);
    std::vector<std::shared_ptr<const TPage>> formOf(pages.size());
    for (const auto& [sig, group] : bySignature) {
        if (group.size() < 2) continue;
        const TPage& model = *pages[group.front()];
        auto form = std::make_shared<TPage>();
        form->Width = model.Width;
        form->Height = model.Height;
        for (size_t i = 0; i < model.Ops.size(); ++i)
            if (moves[group.front()][i]) form->Ops.push_back(model.Ops[i]);
        for (size_t p : group) formOf[p] = form;
    }

    TSharedParts plan;
    plan.Form = std::move(formOf);
    plan.Stays.resize(pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        plan.Stays[p].resize(moves[p].size());
        for (size_t i = 0; i < moves[p].size(); ++i) plan.Stays[p][i] = !plan.Form[p] || !moves[p][i];
    }
    return plan;
}

std::vector<TPage> WithSharedParts(const std::vector<const TPage*>& pages) {
    const TSharedParts plan = PlanSharedParts(pages);
    std::vector<TPage> out;
    out.reserve(pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        const TPage& page = *pages[p];
        TPage drawn;
        drawn.Width = page.Width;
        drawn.Height = page.Height;
        if (plan.Form[p]) drawn.Ops.emplace_back(TFormOp{plan.Form[p], 0, 0});
        for (size_t i = 0; i < page.Ops.size(); ++i)
            if (plan.Stays[p][i]) drawn.Ops.push_back(page.Ops[i]);
        out.push_back(std::move(drawn));
    }
    return out;
}

}  // namespace print
