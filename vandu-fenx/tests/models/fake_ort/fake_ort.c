/* Stand-ins for the ONNX Runtime library, each wrong in one way, so that the
 * binding's refusals can be seen without a broken real library. The variant
 * is chosen by one FAKE_ORT_* definition at build time. */
#include <stddef.h>
#include <stdint.h>

struct fake_api_base {
  const void* (*get_api)(uint32_t version);
  const char* (*get_version)(void);
};

#if defined(FAKE_ORT_OLD_VERSION)
static const char* version(void) { return "1.23.4"; }
#elif defined(FAKE_ORT_NEWER_VERSION)
static const char* version(void) { return "1.25.0"; }
#else
static const char* version(void) { return "1.24.2"; }
#endif

static const int fake_table = 0;

static const void* get_api(uint32_t wanted) {
#if defined(FAKE_ORT_NO_API_TABLE)
  (void)wanted;
  return NULL;
#else
  return wanted == 24 ? &fake_table : NULL;
#endif
}

static const struct fake_api_base base = {get_api, version};

#if defined(FAKE_ORT_NO_API_BASE)
const void* SomethingElse(void) { return &base; }
#else
const void* OrtGetApiBase(void) { return &base; }
#endif
