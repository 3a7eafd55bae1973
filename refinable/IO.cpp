#include "refinable/IO.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <istream>
#include <limits>
#include <ostream>
#include <system_error>
#include <type_traits>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefinablePar.h"

namespace Quilmore
{
namespace
{
//######################################################################
// Attribute values: the four characters that would end a value or open
// markup, and the tab, line feed and carriage return that a parser would
// turn into blanks, are written as references; reading turns exactly those
// seven back, and leaves any other "&" as it stands (files written before
// values were escaped may hold a bare "&" in a name).
//######################################################################
struct XMLEntity
{
   char character;
   const char* entity;
};
const XMLEntity gXMLAttributeEntities[] = {{'&', "&amp;"}, {'"', "&quot;"}, {'<', "&lt;"},
                                           {'>', "&gt;"},  {'\t', "&#9;"},  {'\n', "&#10;"},
                                           {'\r', "&#13;"}};

// U+FFFD, written in place of what an XML file cannot hold.
const char kReplacementCharacter[] = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence of an XML character that
// starts at text[i], or 0. Control bytes other than tab, line feed and
// carriage return, surrogates, U+FFFE and U+FFFF are no XML characters.
std::string::size_type XMLCharacterLength(const std::string& text, const std::string::size_type i)
{
   const auto byte = [&text](const std::string::size_type k)
   { return static_cast<unsigned char>(text[k]); };
   const unsigned char lead = byte(i);
   if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
   std::string::size_type length = 0;
   unsigned char secondMin = 0x80, secondMax = 0xBF;
   if (lead >= 0xC2 && lead <= 0xDF)
      length = 2;
   else if (lead >= 0xE0 && lead <= 0xEF)
   {
      length = 3;
      if (lead == 0xE0) secondMin = 0xA0; // no overlong forms
      if (lead == 0xED) secondMax = 0x9F; // no surrogates
   }
   else if (lead >= 0xF0 && lead <= 0xF4)
   {
      length = 4;
      if (lead == 0xF0) secondMin = 0x90; // no overlong forms
      if (lead == 0xF4) secondMax = 0x8F; // nothing beyond U+10FFFF
   }
   else
      return 0;
   if (i + length > text.size()) return 0;
   if (byte(i + 1) < secondMin || byte(i + 1) > secondMax) return 0;
   for (std::string::size_type k = i + 2; k < i + length; ++k)
      if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
   // U+FFFE and U+FFFF.
   if (lead == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE) return 0;
   return length;
}

// The escaped value; each byte that starts no XML character becomes U+FFFD,
// and replaced tells whether there was any.
std::string EscapeAttributeValue(const std::string& raw, bool& replaced)
{
   std::string escaped;
   escaped.reserve(raw.size());
   replaced = false;
   for (std::string::size_type i = 0; i < raw.size();)
   {
      const std::string::size_type length = XMLCharacterLength(raw, i);
      if (length == 0)
      {
         escaped += kReplacementCharacter;
         replaced = true;
         ++i;
         continue;
      }
      const XMLEntity* found = nullptr;
      for (const XMLEntity& e : gXMLAttributeEntities)
         if (e.character == raw[i]) found = &e;
      if (found != nullptr)
         escaped += found->entity;
      else
         escaped.append(raw, i, length);
      i += length;
   }
   return escaped;
}

std::string UnescapeAttributeValue(const std::string& text)
{
   if (text.find('&') == std::string::npos) return text;
   std::string raw;
   raw.reserve(text.size());
   for (std::string::size_type i = 0; i < text.size();)
   {
      const XMLEntity* found = nullptr;
      if (text[i] == '&')
         for (const XMLEntity& e : gXMLAttributeEntities)
            if (text.compare(i, std::char_traits<char>::length(e.entity), e.entity) == 0)
               found = &e;
      if (found != nullptr)
      {
         raw += found->character;
         i += std::char_traits<char>::length(found->entity);
      }
      else
         raw += text[i++];
   }
   return raw;
}

//######################################################################
// The reader's one-character look-ahead over the stream.
//######################################################################

// The reader takes blanks and line ends like any other character; the
// caller's flags come back however the read ends.
class SkipWhitespaceOff
{
public:
   explicit SkipWhitespaceOff(std::istream& is) : mStream(is), mSavedFlags(is.flags())
   {
      is.unsetf(std::ios::skipws);
   }
   ~SkipWhitespaceOff() { mStream.flags(mSavedFlags); }
   SkipWhitespaceOff(const SkipWhitespaceOff&) = delete;
   SkipWhitespaceOff& operator=(const SkipWhitespaceOff&) = delete;

private:
   std::istream& mStream;
   const std::ios::fmtflags mSavedFlags;
};

// The current character is the last one taken from the stream. Outside a
// tag the end of the input is the normal end of a file; once a "<" has
// been taken, it means the file was cut, and the read ends with an error
// that quotes the start of the tag.
//
// The characters come straight from the stream's buffer: a formatted read
// per character costs more than the rest of the reader. The end of the
// input sets the stream's end-of-file and fail states, as such a read does.
class TagScanner
{
public:
   explicit TagScanner(std::istream& is)
       : mStream(is), mBuffer(is.good() ? is.rdbuf() : nullptr), mCurrent('\0')
   {
      if (mBuffer == nullptr) is.setstate(std::ios::failbit);
   }

   // Before a tag: false at the end of the input.
   bool TryTake() { return TakeFromBuffer(); }

   // Inside a tag.
   void Take()
   {
      if (!TakeFromBuffer()) ThrowTruncated();
      if (mTagStart.size() < kMaxQuotedLength) mTagStart += mCurrent;
   }

   char Current() const { return mCurrent; }
   bool CurrentIsBlank() const { return mCurrent == ' '; }

   void BeginTag() { mTagStart.assign(1, mCurrent); }

private:
   bool TakeFromBuffer()
   {
      if (mBuffer == nullptr) return false;
      const std::istream::int_type next = mBuffer->sbumpc();
      if (std::istream::traits_type::eq_int_type(next, std::istream::traits_type::eof()))
      {
         mBuffer = nullptr;
         mStream.setstate(std::ios::eofbit | std::ios::failbit);
         return false;
      }
      mCurrent = std::istream::traits_type::to_char_type(next);
      return true;
   }

   [[noreturn]] void ThrowTruncated() const
   {
      std::string quoted = mTagStart;
      if (quoted.size() >= kMaxQuotedLength) quoted += "...";
      throw QuilmoreException("XMLQuilTag: the input ends inside the tag beginning with \"" +
                              quoted + "\": the file is truncated");
   }

   // Long enough to recognise the tag in the message; a value that runs on
   // through a cut file is not quoted whole.
   static constexpr std::string::size_type kMaxQuotedLength = 80;

   std::istream& mStream;
   std::streambuf* mBuffer; // null once the input has ended
   char mCurrent;
   std::string mTagStart;
};

// Appends characters to the text until one of the stop characters is
// current; the first character is taken whatever it is.
void GatherUntil(TagScanner& in, std::string& text, const char* stopCharacters)
{
   const auto isStop = [stopCharacters](const char c)
   {
      for (const char* stop = stopCharacters; *stop != '\0'; ++stop)
         if (*stop == c) return true;
      return false;
   };
   do
   {
      text += in.Current();
      DebugMessage(1, text);
      in.Take();
   } while (!isStop(in.Current()));
}

// An attribute: its name up to a blank or "=", then its value between the
// next two double quotes (line ends and ">" included). Leaves the
// character after the closing quote current.
void ReadAttribute(TagScanner& in, std::string& attName, std::string& attValue)
{
   GatherUntil(in, attName, " =");
   while (in.Current() != '"')
      in.Take();
   in.Take();
   std::string escapedValue;
   while (in.Current() != '"')
   {
      escapedValue += in.Current();
      DebugMessage(1, escapedValue);
      in.Take();
   }
   in.Take();
   attValue = UnescapeAttributeValue(escapedValue);
}

//######################################################################
// Numbers between the tags.
//######################################################################

// The text without the blanks and line ends around it, and without one
// leading "+", which the stream conversions accept and from_chars does not.
void TrimNumberText(const char*& first, const char*& last)
{
   while (first != last && IsXMLBlank(*first))
      ++first;
   while (last != first && IsXMLBlank(*(last - 1)))
      --last;
   if (last - first > 1 && *first == '+' && first[1] != '-') ++first;
}

// A number, and nothing else but blanks, in the classic "C" form; a
// floating-point number must be finite (the stream conversions read no
// "inf" or "nan" either).
template <class Number> bool ParseNumber(const char* first, const char* last, Number& value)
{
   TrimNumberText(first, last);
   Number parsed = 0;
   const std::from_chars_result result = std::from_chars(first, last, parsed);
   if (result.ec != std::errc() || result.ptr != last) return false;
   if constexpr (std::is_floating_point<Number>::value)
      if (!std::isfinite(parsed)) return false;
   value = parsed;
   return true;
}
template <class Number> bool ParseNumber(const std::string& text, Number& value)
{
   return ParseNumber(text.data(), text.data() + text.size(), value);
}

// The internal value of a human value read from a file: the division is
// made in double, so that the human text written for an internal REAL
// (FormatXMLNumber) gives that REAL back exactly. False when the text is
// not a number or its internal value lies outside the range of a REAL.
bool InternalFromHumanText(const std::string& text, const REAL humanScale, REAL& internal)
{
   double human = 0;
   if (!ParseNumber(text, human)) return false;
   const double value = human / static_cast<double>(humanScale);
   if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<REAL>::max()))) return false;
   internal = static_cast<REAL>(value);
   return true;
}

std::string FlagText(const bool flag)
{
   return flag ? "1" : "0";
}

void WriteText(std::ostream& os, const std::string& text)
{
   os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace

bool ParseXMLNumber(const std::string& text, float& value)
{
   return ParseNumber(text, value);
}
bool ParseXMLNumber(const std::string& text, double& value)
{
   return ParseNumber(text, value);
}
bool ParseXMLNumber(const std::string& text, int& value)
{
   return ParseNumber(text, value);
}
bool ParseXMLNumber(const std::string& text, long& value)
{
   return ParseNumber(text, value);
}
bool ParseXMLNumber(const char* first, const char* last, float& value)
{
   return ParseNumber(first, last, value);
}
bool ParseXMLNumber(const char* first, const char* last, double& value)
{
   return ParseNumber(first, last, value);
}
bool ParseXMLNumber(const char* first, const char* last, long& value)
{
   return ParseNumber(first, last, value);
}

std::string ShortestXMLNumberText(const double value,
                                  const std::function<bool(const std::string&)>& readsBack)
{
   char buffer[64];
   std::string text;
   for (int precision = 6; precision <= std::numeric_limits<double>::max_digits10; ++precision)
   {
      const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                                        std::chars_format::general, precision);
      text.assign(buffer, result.ptr);
      if (readsBack(text)) break;
   }
   return text;
}

std::string FormatXMLNumber(const float internal, const float humanScale)
{
   // Exact in double: two 24-bit significands make at most 48 bits.
   const double human = static_cast<double>(internal) * static_cast<double>(humanScale);
   return ShortestXMLNumberText(human,
                                [internal, humanScale](const std::string& text)
                                {
                                   REAL readBack = 0;
                                   return InternalFromHumanText(text, humanScale, readBack) &&
                                          readBack == internal;
                                });
}

bool IsXMLText(const std::string& text)
{
   for (std::string::size_type i = 0; i < text.size();)
   {
      const std::string::size_type length = XMLCharacterLength(text, i);
      if (length == 0) return false;
      i += length;
   }
   return true;
}

bool IsXMLBlank(const char c)
{
   return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::vector<std::string> SplitXMLWords(const std::string& text)
{
   std::vector<std::string> words;
   std::string word;
   for (const char c : text)
   {
      if (!IsXMLBlank(c))
         word.push_back(c);
      else if (!word.empty())
      {
         words.push_back(word);
         word.clear();
      }
   }
   if (!word.empty()) words.push_back(word);
   return words;
}

bool ReadTextBeforeNextTag(std::istream& is, std::string& text)
{
   const std::string::size_type kMaxKeptLength = 128;
   text.clear();
   // Straight from the stream's buffer, as the tag reader reads; the end of
   // the input sets the end-of-file state, as a peek does.
   std::streambuf* buffer = is.good() ? is.rdbuf() : nullptr;
   if (buffer == nullptr)
   {
      is.setstate(std::ios::failbit);
      return false;
   }
   for (;;)
   {
      const std::istream::int_type next = buffer->sgetc();
      if (std::istream::traits_type::eq_int_type(next, std::istream::traits_type::eof()))
      {
         is.setstate(std::ios::eofbit);
         return false;
      }
      const char c = std::istream::traits_type::to_char_type(next);
      if (c == '<') return true;
      buffer->sbumpc();
      if (text.empty() && IsXMLBlank(c)) continue;
      if (text.size() < kMaxKeptLength) text += c;
   }
}

void ReportXMLNotANumber(const std::string& where, const std::string& what, const std::string& text,
                         const std::string& consequence)
{
   const char* first = text.data();
   const char* last = first + text.size();
   TrimNumberText(first, last);
   std::string shown(first, last);
   // One console line, even when the text read holds line ends.
   for (char& c : shown)
      if (IsXMLBlank(c)) c = ' ';
   WriteConsoleLine(where + ": " + what + " \"" + shown + "\" is not a number; " + consequence);
}

void WriteXMLIndentation(std::ostream& os, const int depth)
{
   for (int level = 0; level < depth; ++level)
      os.write("  ", 2);
}

//######################################################################
//    XMLQuilTag
//######################################################################
XMLQuilTag::XMLQuilTag() : mIsEndTag(false), mIsEmptyTag(false) {}

XMLQuilTag::XMLQuilTag(std::istream& is) : mIsEndTag(false), mIsEmptyTag(false)
{
   ReadFrom(is);
}

XMLQuilTag::XMLQuilTag(const std::string& name, const bool isEndTag, const bool isEmptyTag)
    : mName(name), mIsEndTag(isEndTag), mIsEmptyTag(isEmptyTag)
{
}

XMLQuilTag::~XMLQuilTag() {}

const std::string& XMLQuilTag::GetName() const
{
   return mName;
}

int XMLQuilTag::GetNbAttribute() const
{
   return static_cast<int>(mAttributeNames.size());
}

void XMLQuilTag::AddAttribute(const std::string& attName, const std::string& attValue)
{
   mAttributeNames.push_back(attName);
   mAttributeValues.push_back(attValue);
}

void XMLQuilTag::CheckAttributeIndex(const int i, const char* operation) const
{
   if (i >= 0 && i < GetNbAttribute()) return;
   throw QuilmoreException(std::string("XMLQuilTag::") + operation + "(): tag <" + mName +
                           "> has no attribute " + std::to_string(i) + " (it has " +
                           std::to_string(GetNbAttribute()) + ")");
}

const std::string& XMLQuilTag::GetAttributeName(const int i) const
{
   CheckAttributeIndex(i, "GetAttributeName");
   return mAttributeNames[i];
}

const std::string& XMLQuilTag::GetAttributeValue(const int i) const
{
   CheckAttributeIndex(i, "GetAttributeValue");
   return mAttributeValues[i];
}

bool XMLQuilTag::FindAttribute(const std::string& attName, std::string& value) const
{
   for (std::vector<std::string>::size_type i = 0; i < mAttributeNames.size(); ++i)
      if (mAttributeNames[i] == attName)
      {
         value = mAttributeValues[i];
         return true;
      }
   return false;
}

std::string XMLQuilTag::GetAttributeValueOrEmpty(const std::string& attName) const
{
   std::string value;
   FindAttribute(attName, value);
   return value;
}

void XMLQuilTag::SetIsEndTag(const bool isEndTag)
{
   mIsEndTag = isEndTag;
}
bool XMLQuilTag::IsEndTag() const
{
   return mIsEndTag;
}
bool XMLQuilTag::IsEmptyTag() const
{
   return mIsEmptyTag;
}

std::string XMLQuilTag::ToXMLText() const
{
   if (mIsEndTag) return "</" + mName + ">";
   std::string text = "<" + mName;
   for (std::vector<std::string>::size_type i = 0; i < mAttributeNames.size(); ++i)
   {
      bool replaced = false;
      text += " " + mAttributeNames[i] + "=\"" +
              EscapeAttributeValue(mAttributeValues[i], replaced) + "\"";
      // Names are never refused: what XML cannot hold is replaced, and said.
      if (replaced)
         WriteConsoleLine("XMLQuilTag: the attribute " + mAttributeNames[i] + " of <" + mName +
                          "> holds bytes that XML cannot hold (control bytes or invalid UTF-8); "
                          "each is written as U+FFFD");
   }
   text += mIsEmptyTag ? "/>" : ">";
   return text;
}

void XMLQuilTag::ReadFrom(std::istream& is)
{
   SkipWhitespaceOff skipWhitespaceOff(is);
   mIsEndTag = false;
   mIsEmptyTag = false;
   mAttributeNames.clear();
   mAttributeValues.clear();

   // Text before the tag (a value, a line end) is skipped. The name and
   // attributes are only stored once the tag is read whole: at the end of
   // the input, or in a cut file, the tag keeps its name and holds no
   // attributes.
   TagScanner in(is);
   do
   {
      if (!in.TryTake()) return;
   } while (in.Current() != '<');
   in.BeginTag();
   do
      in.Take();
   while (in.CurrentIsBlank() || in.Current() == '<');
   bool isEndTag = false;
   if (in.Current() == '/')
   {
      isEndTag = true;
      do
         in.Take();
      while (in.CurrentIsBlank() || in.Current() == '/');
   }
   std::string name;
   GatherUntil(in, name, " >/");
   std::vector<std::string> attNames, attValues;
   bool isEmptyTag = false;
   for (;;)
   {
      if (in.CurrentIsBlank())
         in.Take();
      else if (in.Current() == '>')
         break;
      else if (in.Current() == '/')
      {
         in.Take(); // the ">" of "/>"
         isEmptyTag = true;
         break;
      }
      else
      {
         attNames.emplace_back();
         attValues.emplace_back();
         ReadAttribute(in, attNames.back(), attValues.back());
      }
   }
   mName.swap(name);
   mAttributeNames.swap(attNames);
   mAttributeValues.swap(attValues);
   mIsEndTag = isEndTag;
   mIsEmptyTag = isEmptyTag;
}

std::ostream& operator<<(std::ostream& os, const XMLQuilTag& tag)
{
   // Written unformatted, so that a width or flags left by an earlier
   // formatter do not change the tag.
   const std::string text = tag.ToXMLText();
   return os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::istream& operator>>(std::istream& is, XMLQuilTag& tag)
{
   tag.ReadFrom(is);
   return is;
}

//######################################################################
//    RefinablePar: the "Par" element
//######################################################################
namespace
{
// SetHumanMin and SetHumanMax divide in REAL, which can miss the bound
// that was written by one unit in the last place; the bound is then put
// right through the restraint, so that a saved bound loads back exactly.
void SetBoundExactly(RefinablePar& par, const bool isMinimum, const REAL internalBound)
{
   if ((isMinimum ? par.GetMin() : par.GetMax()) == internalBound) return;
   const REAL minimum = isMinimum ? internalBound : par.GetMin();
   const REAL maximum = isMinimum ? par.GetMax() : internalBound;
   par.Restraint::Init(par.GetType(), minimum, maximum, par.IsLimited(), par.IsLimited(),
                       par.GetSigma(), par.IsActive());
}

void ReadBound(RefinablePar& par, const bool isMinimum, const std::string& text)
{
   REAL internalBound = 0;
   if (!InternalFromHumanText(text, par.GetHumanScale(), internalBound))
   {
      ReportXMLNotANumber("RefinablePar::XMLInput():" + par.GetName(),
                          isMinimum ? "the minimum" : "the maximum", text, "it is left unchanged");
      return;
   }
   const REAL humanBound = internalBound * par.GetHumanScale();
   if (isMinimum)
      par.SetHumanMin(humanBound);
   else
      par.SetHumanMax(humanBound);
   SetBoundExactly(par, isMinimum, internalBound);
}

// "Refined", "Limited" and "Periodic" hold an integer, 0 for false.
bool ReadFlag(const RefinablePar& par, const std::string& attName, const std::string& text,
              bool& flag)
{
   int value = 0;
   if (ParseNumber(text, value))
   {
      flag = value != 0;
      return true;
   }
   ReportXMLNotANumber("RefinablePar::XMLInput():" + par.GetName(), "the attribute " + attName,
                       text, "it is ignored");
   return false;
}

void ReadParAttribute(RefinablePar& par, const std::string& attName, const std::string& text)
{
   bool flag = false;
   if (attName == "Refined")
   {
      if (ReadFlag(par, attName, text, flag)) par.SetIsFixed(!flag);
   }
   else if (attName == "Limited")
   {
      if (ReadFlag(par, attName, text, flag)) par.SetIsLimited(flag);
   }
   else if (attName == "Min")
      ReadBound(par, true, text);
   else if (attName == "Max")
      ReadBound(par, false, text);
   else if (attName == "Periodic")
   {
      // Only the flag is saved: the period is the one the owner gave, so
      // that an angle keeps wrapping at 2 pi.
      if (ReadFlag(par, attName, text, flag)) par.SetIsPeriodic(flag, par.GetPeriod());
   }
   // "Name" chose this parameter; other attributes come from later versions.
}
} // namespace

void RefinablePar::XMLOutput(std::ostream& os, const std::string& name, int indent) const
{
   DebugMessageEnter(5, "RefinablePar::XMLOutput():" << this->GetName());
   XMLQuilTag tag("Par", false, false);
   tag.AddAttribute("Refined", FlagText(!this->IsFixed()));
   tag.AddAttribute("Limited", FlagText(this->IsLimited()));
   tag.AddAttribute("Min", FormatXMLNumber(this->GetMin(), this->GetHumanScale()));
   tag.AddAttribute("Max", FormatXMLNumber(this->GetMax(), this->GetHumanScale()));
   tag.AddAttribute("Name", name);
   WriteXMLIndentation(os, indent);
   os << tag;
   WriteText(os, FormatXMLNumber(this->GetValue(), this->GetHumanScale()));
   tag.SetIsEndTag(true);
   os << tag;
   DebugMessageLeave(5, "RefinablePar::XMLOutput():" << this->GetName());
}

void RefinablePar::XMLOutput(std::ostream& os, int indent) const
{
   this->XMLOutput(os, this->GetName(), indent);
}

void RefinablePar::XMLInput(std::istream& is, const XMLQuilTag& tag)
{
   DebugMessageEnter(5, "RefinablePar::XMLInput():" << this->GetName());
   for (int i = 0; i < tag.GetNbAttribute(); ++i)
      ReadParAttribute(*this, tag.GetAttributeName(i), tag.GetAttributeValue(i));
   // "<Par .../>" holds no value: the tag that follows belongs to the next
   // element, not to this one.
   if (tag.IsEmptyTag())
   {
      DebugMessageLeave(5, "RefinablePar::XMLInput():" << this->GetName());
      return;
   }

   std::string valueText;
   if (!ReadTextBeforeNextTag(is, valueText))
      throw QuilmoreException("RefinablePar::XMLInput():" + this->GetName() +
                              ": the input ends before the end of the Par element: the file "
                              "is truncated");
   REAL value = 0;
   if (InternalFromHumanText(valueText, this->GetHumanScale(), value))
   {
      // The value comes back exactly as it was saved, inside its limits or
      // not (a new molecule's first bond length is 0 with limits 1 to 5 A; a
      // power's Biso may be set beyond 0.1 to 5): clamping or wrapping here
      // would change a file in every save and load. The bounds rule applies
      // at the next move, as for any value.
      this->Click();
      *mpValue = value;
   }
   else
      ReportXMLNotANumber("RefinablePar::XMLInput():" + this->GetName(), "the value", valueText,
                          "it is left unchanged");
   // Whatever tag follows the value closes the element.
   XMLQuilTag endTag(is);
   DebugMessageLeave(5, "RefinablePar::XMLInput():" << this->GetName());
}

//######################################################################
//    RefObjOpt: the "Option" element
//######################################################################
void RefObjOpt::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "RefObjOpt::XMLOutput():" << this->GetName());
   XMLQuilTag tag("Option", false, true);
   tag.AddAttribute("Name", this->GetName());
   tag.AddAttribute("Choice", std::to_string(this->GetChoice()));
   // An option without choices (never given them by its owner) has no
   // current choice name.
   const bool hasCurrentChoice = this->GetChoice() >= 0 && this->GetChoice() < this->GetNbChoice();
   tag.AddAttribute("ChoiceName", hasCurrentChoice ? this->GetChoiceName(this->GetChoice()) : "");
   WriteXMLIndentation(os, indent);
   os << tag;
   DebugMessageLeave(5, "RefObjOpt::XMLOutput():" << this->GetName());
}

void RefObjOpt::XMLInput(std::istream&, const XMLQuilTag& tag)
{
   DebugMessageEnter(5, "RefObjOpt::XMLInput():" << this->GetName());
   const std::string where = "RefObjOpt::XMLInput():" + this->GetName();
   for (int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      // "Name" chose this option; "ChoiceName" is not read, so that a file
      // still reads by index after a choice was renamed.
      if (tag.GetAttributeName(i) != "Choice") continue;
      int choice = 0;
      if (ParseNumber(tag.GetAttributeValue(i), choice))
         // SetChoice refuses an index outside the choices, with its line.
         this->SetChoice(choice);
      else
         ReportXMLNotANumber(where, "the choice", tag.GetAttributeValue(i),
                             "the choice is left unchanged");
   }
   DebugMessageLeave(5, "RefObjOpt::XMLInput():" << this->GetName());
}

} // namespace Quilmore
