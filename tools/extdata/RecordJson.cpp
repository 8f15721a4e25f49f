#include "RecordJson.hpp"

#include "Items.hpp"
#include "Text.hpp"

namespace extdata {

using namespace VKR::STEPExtensionData;

namespace {

Json AttributeToJson(UserAttribute attribute) {
  Json json = Json::object();
  json["name"] = ToUtf8(attribute.ValueName());
  VKR::UTF16String text;
  int integer = 0;
  double real = 0;
  bool flag = false;
  // The value type has no getter; the query that answers true names it.
  if (attribute.IsString(text)) {
    json["type"] = "string";
    json["value"] = ToUtf8(text);
  } else if (attribute.IsInt(integer)) {
    json["type"] = "int";
    json["value"] = integer;
  } else if (attribute.IsDouble(real)) {
    json["type"] = "double";
    json["value"] = real;
  } else if (attribute.IsBool(flag)) {
    json["type"] = "bool";
    json["value"] = flag;
  } else {
    json["type"] = "none";
  }
  return json;
}

Json GroupToJson(const UDAPropertyGroup& group) {
  Json json = Json::object();
  json["name"] = ToUtf8(group.Name());
  Json attributes = Json::array();
  for (std::size_t index = 0; index < group.ItemCount(); ++index)
    attributes.push_back(AttributeToJson(group.ItemAt(index)));
  json["attributes"] = std::move(attributes);
  return json;
}

Json ItemToJson(const ValidationProperties& item) {
  const ItemView view = ViewOf(item);
  Json json = Json::object();
  json["class"] = view.className;
  for (const Field& field : view.fields)
    if (!std::holds_alternative<std::monostate>(field.value))
      json[field.name] = FieldToJson(field.value);
  return json;
}

UserAttribute AttributeFromJson(const Json& json, const std::string& path) {
  ObjectReader reader(json, path);
  UserAttribute attribute;
  if (const Json* name = reader.Optional("name"))
    attribute.SetValueName(FromUtf8(AsString(*name, reader.PathOf("name")), reader.PathOf("name")));
  const std::string type = AsString(reader.Required("type"), reader.PathOf("type"));
  const std::string valuePath = reader.PathOf("value");
  if (type == "none") {
    if (reader.Optional("value") != nullptr)
      throw InputError(valuePath + ": an attribute of type none has no value");
  } else {
    const Json& value = reader.Required("value");
    if (type == "string")
      attribute.SetValue(FromUtf8(AsString(value, valuePath), valuePath));
    else if (type == "int")
      attribute.SetValue(static_cast<int>(AsInt32(value, valuePath)));
    else if (type == "double")
      attribute.SetValue(AsDouble(value, valuePath));
    else if (type == "bool")
      attribute.SetValue(AsBool(value, valuePath));
    else
      throw InputError(reader.PathOf("type") + ": unknown type " + Quote(type) +
                       " (string, int, double, bool or none)");
  }
  reader.Finish("an attribute");
  return attribute;
}

std::unique_ptr<UDAPropertyGroup> GroupFromJson(const Json& json, const std::string& path) {
  ObjectReader reader(json, path);
  auto group = std::make_unique<UDAPropertyGroup>();
  if (const Json* name = reader.Optional("name"))
    group->SetName(FromUtf8(AsString(*name, reader.PathOf("name")), reader.PathOf("name")));
  if (const Json* attributes = reader.Optional("attributes")) {
    const std::string listPath = reader.PathOf("attributes");
    AsArray(*attributes, listPath);
    for (std::size_t index = 0; index < attributes->size(); ++index)
      group->AddItem(AttributeFromJson((*attributes)[index], IndexPath(listPath, index)));
  }
  reader.Finish("a group");
  return group;
}

}  // namespace

Json RecordToJson(const LoadedRecord& record) {
  Json json = Json::object();
  json["kind"] = KindName(record.kind);
  if (record.ambiguous)
    json["ambiguous"] = true;
  else
    json["typeId"] = TypeIdOf(record.kind);
  if (record.contentUnit) json["lengthUnit"] = *record.contentUnit;
  if (record.kind == Kind::kValidation) {
    Json items = Json::array();
    for (std::size_t index = 0; index < record.validation->Size(); ++index) {
      const ValidationProperties* item = record.validation->ValidationPropertiesAt(index);
      items.push_back(item == nullptr ? Json(nullptr) : ItemToJson(*item));
    }
    json["items"] = std::move(items);
  } else {
    Json groups = Json::array();
    for (std::size_t index = 0; index < record.uda->ItemCount(); ++index) {
      const UDAPropertyGroup* group = record.uda->ItemAt(index);
      groups.push_back(group == nullptr ? Json(nullptr) : GroupToJson(*group));
    }
    json["groups"] = std::move(groups);
  }
  return json;
}

PackedRecord PackRecord(const Json& json) {
  ObjectReader reader(json, "");
  if (json.contains("data") && json.contains("typeId") && !json.contains("kind"))
    throw InputError("data: unknown member (this is an envelope, not record JSON)");

  std::optional<Kind> kind;
  if (const Json* name = reader.Optional("kind")) {
    kind = KindFromName(AsString(*name, "kind"));
    if (!kind) throw InputError("kind: expected \"validation\" or \"uda\"");
  }
  if (const Json* typeId = reader.Optional("typeId")) {
    const std::string text = AsString(*typeId, "typeId");
    const std::optional<Kind> typeKind = KindFromTypeId(text);
    if (!typeKind) throw InputError("typeId: unknown type id " + Quote(text));
    if (kind && *kind != *typeKind)
      throw InputError("typeId: the type id of a " + std::string(KindName(*typeKind)) +
                       " record, but kind is " + KindName(*kind));
    kind = typeKind;
  }
  if (!kind) throw InputError("kind: missing member");

  PackedRecord packed{*kind, TypeIdOf(*kind), VKR::kUnitUnspecified, {}};
  if (const Json* unit = reader.Optional("lengthUnit"))
    packed.lengthUnit = AsInt32(*unit, "lengthUnit");
  bool ambiguous = false;
  if (const Json* flag = reader.Optional("ambiguous")) ambiguous = AsBool(*flag, "ambiguous");

  const char* listName = *kind == Kind::kValidation ? "items" : "groups";
  const Json* list = reader.Optional(listName);
  if (list != nullptr) AsArray(*list, listName);
  if (ambiguous && list != nullptr && !list->empty())
    throw InputError(std::string("ambiguous: only an empty list can be ambiguous"));
  reader.Finish(std::string("a ") + KindName(*kind) + " record");

  const auto unit = static_cast<VKR::UnitTypeEnum>(packed.lengthUnit);
  const std::size_t count = list == nullptr ? 0 : list->size();
  if (*kind == Kind::kValidation) {
    ValidationPropertiesExtensionData record;
    for (std::size_t index = 0; index < count; ++index) {
      const Json& entry = (*list)[index];
      if (entry.is_null()) {
        record.AddValidationProperties(nullptr);
        continue;
      }
      std::unique_ptr<ValidationProperties> item = ItemFromJson(entry, IndexPath(listName, index));
      record.AddValidationProperties(item.get());
      item.release();
    }
    packed.data = record.AsExtensionDataContent(unit).Data().Value();
  } else {
    UDAExtensionData record;
    for (std::size_t index = 0; index < count; ++index) {
      const Json& entry = (*list)[index];
      if (entry.is_null()) {
        record.AddItem(nullptr);
        continue;
      }
      std::unique_ptr<UDAPropertyGroup> group = GroupFromJson(entry, IndexPath(listName, index));
      record.AddItem(group.get());
      group.release();
    }
    packed.data = record.AsExtensionDataContent(unit).Data().Value();
  }
  return packed;
}

Json EnvelopeToJson(const PackedRecord& packed) {
  Json json = Json::object();
  json["typeId"] = packed.typeId;
  json["lengthUnit"] = packed.lengthUnit;
  json["data"] = packed.data;
  return json;
}

}  // namespace extdata
