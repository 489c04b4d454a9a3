/*
 * Holds the fixed tag-to-gloss table and a lookup over it. gloss_for scans TAG_GLOSSES from the
 * front, comparing bytes, and hands back a view into the table's static literals. Two callers
 * depend on it. tag_vector_table embeds a tag's gloss in place of the tag, and compute_gloss_hash
 * feeds the gloss into the hash after the tag. So editing, adding or removing a row changes both
 * the embedded text and the gloss hash. Adding a row also means raising kTagGlossCount, because
 * the array's size is fixed by that constant.
 */
#include "tags/tag_glosses.h"

#include <algorithm>

namespace fenx {

// Kept in the order of the vocabulary's sources: taxonomy vault tags, image
// tags, value kinds, code languages. Lookups do not depend on the order.
const std::array<TagGloss, kTagGlossCount> TAG_GLOSSES = {{
    {"secret", "a password, API key, token, or other credential"},
    {"url", "a web link or URL"},
    {"tracking", "a package or shipment tracking number"},
    {"otp", "a one-time passcode or verification code"},
    {"address", "a street or mailing address"},
    {"todo", "a to-do list or list of tasks"},
    {"note", "a personal note or written memo"},
    {"mail", "an email message"},
    {"chat", "a chat or text-message conversation"},
    {"code", "source code or a programming snippet"},
    {"log", "a log line or application log output"},
    {"data", "structured data such as JSON, CSV, or a table"},
    {"screenshot", "a screenshot of a screen or app"},
    {"photo", "a photograph"},
    {"scan", "a scanned document or page"},
    {"receipt", "a store receipt or purchase invoice"},
    {"diagram", "a diagram, flowchart, or chart"},
    {"meme", "an internet meme image"},
    {"file", "a saved file or document"},
    {"archive", "a zip or compressed archive file"},
    {"people", "a photo of a person or group of people"},
    {"animal", "a photo of an animal or pet"},
    {"food", "a photo of food or a meal"},
    {"nature", "a photo of nature, landscape, or scenery"},
    {"city", "a photo of a city, street, or buildings"},
    {"vehicle", "a photo of a car, truck, or vehicle"},
    {"whiteboard", "a photo of a whiteboard with notes or diagrams"},
    {"qrcode", "a QR code or barcode"},
    {"chart", "a chart or graph"},
    {"product", "a product or item for sale"},
    {"handwriting", "handwritten notes, cursive, or scribbled writing"},
    {"id-document", "an ID card, passport, or driver's license"},
    {"map", "a map or navigation view"},
    {"art", "a painting, drawing, or piece of artwork"},
    {"plant", "a plant, flower, or garden"},
    {"logo", "a brand logo or app icon"},
    {"sign", "a street sign, poster, or other signage"},
    {"device", "an electronic device or gadget"},
    {"medical", "a medical image, x-ray, or health document"},
    {"book", "a book or book cover"},
    {"email", "an email address"},
    {"phone", "a phone number"},
    {"ip", "an IP address"},
    {"color", "a color or hex color code"},
    {"json", "JSON data"},
    {"path", "a file path or directory location"},
    {"markdown", "Markdown-formatted text"},
    {"xml", "XML data or markup"},
    {"toml", "a TOML configuration"},
    {"ini", "an INI configuration file"},
    {"yaml", "YAML configuration or data"},
    {"csv", "CSV or comma-separated tabular data"},
    {"uuid", "a UUID or unique identifier"},
    {"version", "a software version number"},
    {"date", "a calendar date"},
    {"geo", "geographic coordinates (latitude and longitude)"},
    {"crypto", "a cryptocurrency wallet address"},
    {"iban", "a bank account number (IBAN)"},
    {"mac-address", "a network MAC address"},
    {"vin", "a vehicle identification number (VIN)"},
    {"credit-card", "a credit or debit card number"},
    {"isbn", "a book ISBN number"},
    {"jwt", "a JWT authentication token"},
    {"python", "Python programming-language code"},
    {"rust", "Rust programming-language code"},
    {"javascript", "JavaScript code"},
    {"go", "Go programming-language code"},
    {"java", "Java programming-language code"},
    {"sql", "a SQL database query"},
    {"shell", "a shell or bash script"},
    {"powershell", "a PowerShell script"},
    {"cpp", "C++ programming-language code"},
}};

// A linear scan over all kTagGlossCount rows, which is cheap at this size and needs no sorted
// order. If a tag ever appeared in two rows, the first one would win. No row has an empty tag, so
// an empty argument finds nothing.
std::optional<std::string_view> gloss_for(std::string_view tag) {
  // The lambda captures the view by value. string_view equality compares length and then bytes,
  // with no case folding or trimming, so "Secret" or "secret " finds no row.
  const auto row = std::find_if(TAG_GLOSSES.begin(), TAG_GLOSSES.end(),
                                [tag](const TagGloss& entry) { return entry.tag == tag; });
  // The miss is returned as nullopt, not as an empty gloss. Callers handle it differently:
  // tag_vector_table embeds the tag's own text, and compute_gloss_hash adds nothing after the tag.
  if (row == TAG_GLOSSES.end()) return std::nullopt;
  // The result views a string literal with static storage, so it stays valid for the whole run and
  // nothing is copied.
  return row->gloss;
}

}  // namespace fenx
