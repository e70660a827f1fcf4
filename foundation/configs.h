// Configuration sections: each library that reads the read-only "configs.xml" has one
// section class that knows its element name, its built-in defaults and how to read its
// element. Loading changes only the values whose keys are present and readable; nothing in
// a damaged or missing file stops the program.
#pragma once

class TiXmlNode;
class TiXmlElement;

class IConfigs {
public:
    virtual ~IConfigs() = default;

    virtual const char* GetName() const = 0;
    virtual void SetDefaults() = 0;
    // Accepts the section's own element or its parent.
    virtual void Load(const TiXmlNode* node) = 0;

    // The node itself when it is an element named exactly GetName(), else its first child
    // element of that name, else null.
    const TiXmlElement* FindOwnNode(const TiXmlNode* node) const;
};
