// A document template for one document class: a TDocTemplate that makes
// documents of its type argument. It opens and creates nothing through the
// framework's open paths (those stay the base's); its owner makes documents
// with MakeDocument, which builds them on the document heap.
#ifndef FRAMEWORK_DOCVIEW_TDOCFACTORY_H
#define FRAMEWORK_DOCVIEW_TDOCFACTORY_H

#include "framework/docview/TDocTemplate.h"

#include <utility>

template <class TDoc> class TDocFactory : public TDocTemplate {
public:
  TDocFactory(char const* name, char const* defaultExtension, unsigned flags)
      : TDocTemplate(name, defaultExtension, flags) {}
  ~TDocFactory() override = default;

  template <class... TArgs> TDoc* MakeDocument(TArgs&&... args) const {
    return new TDoc(std::forward<TArgs>(args)...);
  }
};

#endif
