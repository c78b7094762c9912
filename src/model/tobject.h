#pragma once

// Common base of everything that hangs in a tree node or list (projects, groups,
// records, list entries). Trees store exactly one TObject pointer per node, and code
// that reads a node asks for the kind it expects with dynamic_cast.
class TObject
{
public:
    TObject() = default;
    TObject(const TObject &) = default;
    TObject &operator=(const TObject &) = default;
    virtual ~TObject() = default;
};
