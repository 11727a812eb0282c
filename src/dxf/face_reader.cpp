#include "face_reader.h"

#include "base/errors.h"
#include "base/text_convert.h"
#include "binary_reader.h"
#include "line_reader.h"
#include "pair_reader.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace pv {

namespace {

// Position of a corner coordinate among the twelve (corner * 3 + axis), or -1.
int CornerSlot(std::int32_t code) {
    if (code < 10 || code > 33) return -1;
    const int axis = code / 10 - 1, corner = code % 10;
    return corner <= 3 ? corner * 3 + axis : -1;
}

float& Coordinate(TCorner (&corners)[4], int slot) {
    static constexpr float TCorner::*kAxis[3] = {&TCorner::x, &TCorner::y, &TCorner::z};
    return corners[slot / 3].*kAxis[slot % 3];
}

// One line as a group code, a name and (when asked) a coordinate, for the search.
struct TLine {
    TLineHead Name;
    bool Valid = false; ///< the line is an integer by the integer text conversion
    std::int32_t Code = 0;
    std::optional<IntScanner> CodeText; ///< kept for the message when it is no plain integer
    float Real = 0;
    std::optional<RealScanner> RealText; ///< when the line is no plain coordinate

    bool Zero() const { return Valid && Code == 0; }
    bool Two() const { return Valid && Code == 2; }
    /// The coordinate; throws FloatOverflow.
    float Coordinate() { return RealText ? RealText->Finish() : Real; }
};

// Reads a line; with `text`, keeps its characters there (up to kTextLimit).
constexpr std::size_t kTextLimit = 4096;

TLine ReadLineOf(TLineReader& in, bool coordinate, std::string* text = nullptr) {
    TLine l;
    if (text != nullptr) text->clear();
    const auto keep = [&](std::string_view part) {
        if (text != nullptr && text->size() < kTextLimit)
            text->append(part.substr(0, kTextLimit - text->size()));
    };
    const auto piece = [&](std::string_view text) {
        keep(text);
        l.Name.Feed(text);
        if (!l.CodeText) l.CodeText.emplace();
        l.CodeText->Feed(text);
        if (coordinate) {
            if (!l.RealText) l.RealText.emplace();
            l.RealText->Feed(text);
        }
    };
    in.ReadLine(
        [&](std::string_view line) {
            keep(line);
            l.Name.Feed(line);
            if (ScanCode(line, l.Code)) {
                l.Valid = true;
                if (coordinate) ScanReal(line, l.Real); // a plain integer is a plain coordinate
                return;
            }
            l.CodeText.emplace();
            l.CodeText->Feed(line);
            if (coordinate && !ScanReal(line, l.Real)) {
                l.RealText.emplace();
                l.RealText->Feed(line);
            }
        },
        piece);
    if (l.CodeText) {
        l.Valid = l.CodeText->Valid();
        if (l.Valid) l.Code = l.CodeText->Value();
    }
    return l;
}

// The last three lines the search has seen.
class TRecentLines {
public:
    /// Whether `line` is an ENTITIES line that names a section: the three lines before it
    /// are a group code 0, SECTION and a group code 2.
    bool NamesSection(const TLine& line) const {
        return line.Name.Is("ENTITIES") && zero_[0] && section_[1] && two_[2];
    }
    void Push(const TLine& line) {
        for (int i = 0; i < 2; ++i) {
            zero_[i] = zero_[i + 1];
            section_[i] = section_[i + 1];
            two_[i] = two_[i + 1];
        }
        zero_[2] = line.Zero();
        section_[2] = line.Name.Is("SECTION");
        two_[2] = line.Two();
    }

private:
    bool zero_[3] = {}, section_[3] = {}, two_[3] = {};
};

// Watches the lines that the search for ENTITIES passes, read as pairs from the first line,
// for the entries of the LAYER table: a group code 0 LAYER starts one, its 2, 62, 420 and 70
// are kept, and the next group code 0 ends it. A group code that is no integer is passed over
// with its value.
class TLayerWatch {
public:
    explicit TLayerWatch(TLayerList& layers) : layers_(layers) {}
    /// Whether the next line's text is wanted.
    bool WantsText() const { return !codeNext_ && inLayer_ && code_ == 2 && !named_; }
    void Push(const TLine& line, const std::string& text) {
        codeNext_ = !codeNext_;
        if (!codeNext_) { // a group code
            code_ = line.Valid ? line.Code : -1;
            return;
        }
        if (code_ == 0) {
            End();
            inLayer_ = line.Name.Is("LAYER");
        } else if (!inLayer_) {
            return;
        } else if (code_ == 2 && !named_) {
            name_ = text;
            named_ = true;
        } else if ((code_ == 62 || code_ == 420) && line.Valid) {
            colour_.Set(code_, line.Code);
        } else if (code_ == 70 && line.Valid) {
            flags_ = line.Code;
        }
    }
    /// Ends the entry being read.
    void End() {
        if (inLayer_ && named_) layers_.AddTableEntry(name_, colour_, flags_);
        inLayer_ = named_ = false;
        colour_ = {};
        flags_ = 0;
    }

private:
    TLayerList& layers_;
    bool codeNext_ = true;
    std::int32_t code_ = -1;
    bool inLayer_ = false, named_ = false;
    std::string name_;
    TColourGroups colour_;
    std::int32_t flags_ = 0;
};

// Triangles held back until it is known whether they count.
class THeldFaces : public TFaceSink {
public:
    void Triangle(const TCorner& a, const TCorner& b, const TCorner& c, TEdgeBits hidden) override {
        held_.insert(held_.end(), {a, b, c});
        hidden_.push_back(hidden);
    }
    void HandOn(TFaceSink& sink) const {
        for (std::size_t i = 0; i < hidden_.size(); ++i)
            sink.Triangle(held_[3 * i], held_[3 * i + 1], held_[3 * i + 2], hidden_[i]);
    }

private:
    std::vector<TCorner> held_;
    std::vector<TEdgeBits> hidden_;
};

// Reads the pairs after the ENTITIES line that names the section, to the group code 0
// ENDSEC or the end of the text: corners, and the faces of each 3DFACE handed on when the
// next group code 0 arrives. A 3DFACE's group 70 marks the edges a picture of edges leaves
// out; it changes no face, and a value that is no integer hides nothing and is no error.
//
// Each 3DFACE's group 8 names its layer and its 62 and 420 give its colour (drawing_style.h);
// they change no face either, and a colour that is no integer counts as absent.
void ReadPairs(TLineReader& lines, TFaceSink& sink, TLayerList& layers) {
    TPairReader in(lines);
    TCorner corners[4] = {};
    bool inFace = false;
    std::int32_t invisible = 0;
    const std::string zero = "0";
    std::string layerName, lastLayerName = zero;
    bool layerGiven = false; // else the layer is "0"
    std::uint32_t layer = TLayerList::kZero;
    TColourGroups colour;
    TFaceStyle sent;
    do {
        const std::int32_t code = in.ReadCode();
        if (code == 0) {
            if (inFace) {
                const std::string& name = layerGiven ? layerName : zero;
                if (name != lastLayerName) {
                    lastLayerName = name;
                    layer = layers.Use(name);
                }
                const TFaceStyle style = Resolve({layer, colour.Entity()}, {}, layers);
                if (style != sent) {
                    sent = style;
                    sink.Style(style);
                }
                EmitFace3d(sink, corners, invisible);
            }
            layerGiven = false;
            colour = {};
            invisible = 0;
            const TLineHead name = in.ReadHead();
            inFace = name.Is("3DFACE");
            if (name.Is("ENDSEC")) return;
        } else if (const int slot = CornerSlot(code); slot >= 0) {
            Coordinate(corners, slot) = in.ReadReal();
        } else if (code == 70) {
            if (!in.ReadIntLater().TryGet(invisible)) invisible = 0;
        } else if (code == 8) {
            in.ReadText(layerName, kTextLimit);
            layerGiven = true;
        } else if (code == 62 || code == 420) {
            std::int32_t value = 0;
            if (in.ReadIntLater().TryGet(value)) colour.Set(code, value);
        } else {
            in.Skip();
        }
    } while (!in.AtEnd());
}

// How the reading of the pairs after a first ENTITIES line that names no section ended.
enum class THeldEnd {
    End,          ///< the end of the text
    Stopped,      ///< ENDSEC or an error: the search goes on after it
    SectionFound, ///< a line on the way names the ENTITIES section: read from there
};

// The pairs after a first ENTITIES line that names no section, read as ReadPairs would,
// their faces held and any error kept, while every line is watched for one that names the
// section.
THeldEnd ReadHeldPairs(TLineReader& in, THeldFaces& held, std::exception_ptr& error,
                       TRecentLines& recent) {
    TCorner corners[4] = {};
    bool inFace = false;
    std::int32_t invisible = 0;
    do {
        const TLine codeLine = ReadLineOf(in, false);
        if (recent.NamesSection(codeLine)) return THeldEnd::SectionFound;
        recent.Push(codeLine);
        const int slot = codeLine.Valid ? CornerSlot(codeLine.Code) : -1;
        TLine valueLine = ReadLineOf(in, slot >= 0);
        if (recent.NamesSection(valueLine)) return THeldEnd::SectionFound;
        recent.Push(valueLine);
        try {
            if (!codeLine.Valid) throw ConvertError(codeLine.CodeText->Quoted());
            if (codeLine.Code == 0) {
                if (inFace) EmitFace3d(held, corners, invisible);
                invisible = 0;
                inFace = valueLine.Name.Is("3DFACE");
                if (valueLine.Name.Is("ENDSEC")) return THeldEnd::Stopped;
            } else if (slot >= 0) {
                Coordinate(corners, slot) = valueLine.Coordinate();
            } else if (codeLine.Code == 70) {
                invisible = valueLine.Valid ? valueLine.Code : 0;
            }
        } catch (const PvError&) {
            error = std::current_exception();
            return THeldEnd::Stopped;
        }
    } while (!in.AtEnd());
    return THeldEnd::End;
}

} // namespace

TFaceReading Read3dFaces(ByteSource& source, TFaceSink& sink, TReadProgress* progress,
                         std::vector<TLayerEntry>* layersOut) {
    TByteWindow window(source, progress);
    if (window.StartsWith(kBinaryDxfSentinel)) return {false, true};
    TLineReader in(std::move(window));

    // The search takes the first ENTITIES line that names a section. A layer or a block
    // called ENTITIES may come earlier, in a section of its own that ENDSEC closes. Only a
    // text in which no line names the section falls back to the first line reading ENTITIES;
    // the pairs after that line are read on the way, their faces held back (and any error
    // kept) until the search has seen the whole text.
    TRecentLines recent;
    TLayerList layers;
    TLayerWatch watch(layers);
    std::string text;
    THeldFaces held;
    std::exception_ptr heldError;
    bool heldRead = false;
    bool named = false; // a line names the section: the pairs after it are read
    try {
        do {
            const bool wanted = watch.WantsText();
            const TLine line = ReadLineOf(in, false, wanted ? &text : nullptr);
            if (recent.NamesSection(line)) {
                named = true;
                break;
            }
            recent.Push(line);
            if (!heldRead) watch.Push(line, text);
            if (heldRead || !line.Name.Is("ENTITIES")) continue;
            heldRead = true;
            const THeldEnd end = ReadHeldPairs(in, held, heldError, recent);
            if (end == THeldEnd::SectionFound) {
                named = true;
                break;
            }
            if (end == THeldEnd::End) break;
        } while (!in.AtEnd());
    } catch (...) {
        // The text can't be read to its end: the faces read so far count.
        held.HandOn(sink);
        throw;
    }
    watch.End();
    if (named) {
        try {
            ReadPairs(in, sink, layers);
        } catch (...) {
            if (layersOut != nullptr) *layersOut = layers.Entries();
            throw;
        }
        if (layersOut != nullptr) *layersOut = layers.Entries();
        return {true, false};
    }
    if (layersOut != nullptr) *layersOut = layers.Entries();
    held.HandOn(sink);
    if (heldError) std::rethrow_exception(heldError);
    return {heldRead, false};
}

} // namespace pv
