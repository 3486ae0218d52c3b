// The framework's root class with run-time class names (IsKindOf), and its exceptions.
#pragma once

#include "platform/base/wintypes.h"

// Gives classes a run-time identity through static descriptors linked from derived to base, which
// IsKindOf walks by comparing addresses, not names. The DECLARE_DYNAMIC and IMPLEMENT_DYNAMIC
// macros add a descriptor and the override that returns it. The exception classes at the end use
// neither macro, so they report CObject's descriptor and differ through What().
struct CRuntimeClass {
  const char* m_lpszClassName;
  const CRuntimeClass* m_pBaseClass;
  bool IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
      if (c == base) return true;
    return false;
  }
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
  static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(name) (&name::class##name)
#define DECLARE_DYNAMIC(name)                         \
 public:                                              \
  static const CRuntimeClass class##name;             \
  const CRuntimeClass* GetRuntimeClass() const override;
// The base needs a descriptor named the same way, because its address is taken here.
#define IMPLEMENT_DYNAMIC(name, base)                                       \
  const CRuntimeClass name::class##name{#name, RUNTIME_CLASS(base)};        \
  const CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

class CException : public CObject {
 public:
  virtual const char* What() const { return "framework exception"; }
};

// Raised when a window class cannot be registered, the one exception that leaves the framework.
class CResourceException : public CException {
 public:
  const char* What() const override { return "resource exception"; }
};

[[noreturn]] void AfxThrowResourceException();
