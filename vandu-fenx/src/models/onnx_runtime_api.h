/*
 * Access goes in three steps: the exported GetApiBaseFn entry gives an OrtApiBase, its
 * GetApi(kApiVersion) gives the OrtApi table, and every later call goes through that table's
 * pointers. Objects cross the boundary only as pointers to opaque handle types, and each handle a
 * call creates goes back through its matching Release slot. Enum values are passed as plain ints,
 * so they must equal the library's own numbering.
 */
#pragma once
// Our own declarations of the part of ONNX Runtime's C interface that fenx
// calls. The library is loaded at run time, so nothing here is linked: the
// API table is a struct of function pointers whose slot order is the
// library's published, append-only order. Slots fenx does not call are kept
// as untyped placeholders so that the ones it calls sit at the right offsets.
#include <cstddef>
#include <cstdint>

namespace fenx::ort {

// Opaque objects owned by the library.
struct OrtStatus;
// These types are declared but never defined, so fenx can only hold pointers to them and never
// sizes or copies one.
struct OrtEnv;
struct OrtSession;
struct OrtSessionOptions;
struct OrtValue;
struct OrtRunOptions;
struct OrtMemoryInfo;
struct OrtTensorTypeAndShapeInfo;
struct OrtAllocator;
struct OrtTypeInfo;

// The API table version fenx is written against (release 1.24).
inline constexpr uint32_t kApiVersion = 24;

// Passed to CreateEnv as an int; higher numbers are more severe, and log_level_from picks one of
// these.
enum OrtLoggingLevel : int {
  kLogVerbose = 0,
  kLogInfo = 1,
  kLogWarning = 2,
  kLogError = 3,
  kLogFatal = 4,
};

// Element types, numbered as in the ONNX format.
enum OnnxElementType : int {
  // These numbers go into the tensor-creating calls and come back from GetTensorElementType;
  // TensorElement in the session header takes its values from them.
  kElementUndefined = 0,
  kElementFloat = 1,
  kElementUint8 = 2,
  kElementInt8 = 3,
  kElementUint16 = 4,
  kElementInt16 = 5,
  kElementInt32 = 6,
  kElementInt64 = 7,
  kElementString = 8,
  kElementBool = 9,
  // Two-byte elements, which fenx handles as uint16_t bit patterns rather than as a C++ float
  // type.
  kElementFloat16 = 10,
  kElementDouble = 11,
  kElementUint32 = 12,
  kElementUint64 = 13,
  kElementComplex64 = 14,
  kElementComplex128 = 15,
  kElementBfloat16 = 16,
};

// Returned by GetOnnxTypeFromTypeInfo and GetValueType; only kValueTensor values have the tensor
// type-and-shape facts the other calls read.
enum OnnxValueKind : int {
  kValueUnknown = 0,
  kValueTensor = 1,
  kValueSequence = 2,
  kValueMap = 3,
  kValueOpaque = 4,
  kValueSparseTensor = 5,
  kValueOptional = 6,
};

// The first two arguments of CreateCpuMemoryInfo.
enum OrtAllocatorKind : int { kDeviceAllocator = 0, kArenaAllocator = 1 };
enum OrtMemoryKind : int { kMemoryCpuOutput = -1, kMemoryDefault = 0 };

// Graph optimisation levels; 3 enables the layout transformations.
inline constexpr int kOptimizationLayout = 3;

// Declared ahead so that OrtApiBase can return a pointer to the table.
struct OrtApi;

// The two members must stay in this order, since the library fills the struct and fenx reads it by
// position.
struct OrtApiBase {
  const OrtApi* (*GetApi)(uint32_t version);
  const char* (*GetVersionString)();
};

using GetApiBaseFn = const OrtApiBase* (*)();

// A null status means success; a non-null one must be released.
struct OrtApi {
  // Each placeholder is one pointer wide, the same width as the function pointers around it, so it
  // holds its slot's offset without giving it a type.
  void* unused_create_status;
  void* unused_get_error_code;
  // The returned text lives inside the status, so it must be copied before ReleaseStatus.
  const char* (*GetErrorMessage)(const OrtStatus* status);
  OrtStatus* (*CreateEnv)(int log_level, const char* log_id, OrtEnv** out);
  void* unused_create_env_with_custom_logger;
  OrtStatus* (*EnableTelemetryEvents)(const OrtEnv* env);
  void* unused_disable_telemetry_events;
  OrtStatus* (*CreateSession)(const OrtEnv* env, const char* model_path, const OrtSessionOptions* options,
                              OrtSession** out);
  void* unused_create_session_from_array;
  // input_names and inputs each hold input_count entries, output_names and outputs each hold
  // output_count; each value written to outputs is owned by the caller and later released through
  // ReleaseValue.
  OrtStatus* (*Run)(OrtSession* session, const OrtRunOptions* run_options, const char* const* input_names,
                    const OrtValue* const* inputs, size_t input_count, const char* const* output_names,
                    size_t output_count, OrtValue** outputs);
  OrtStatus* (*CreateSessionOptions)(OrtSessionOptions** out);
  void* unused_set_optimized_model_file_path;
  void* unused_clone_session_options;
  void* unused_set_session_execution_mode;
  void* unused_enable_profiling;
  void* unused_disable_profiling;
  void* unused_enable_mem_pattern;
  void* unused_disable_mem_pattern;
  void* unused_enable_cpu_mem_arena;
  void* unused_disable_cpu_mem_arena;
  void* unused_set_session_log_id;
  void* unused_set_session_log_verbosity_level;
  void* unused_set_session_log_severity_level;
  // build_session passes kOptimizationLayout, i.e. 3.
  OrtStatus* (*SetSessionGraphOptimizationLevel)(OrtSessionOptions* options, int level);
  // An int, which is why build_session clamps its 64-bit thread count before calling.
  OrtStatus* (*SetIntraOpNumThreads)(OrtSessionOptions* options, int threads);
  void* unused_set_inter_op_num_threads;
  void* unused_create_custom_op_domain;
  void* unused_custom_op_domain_add;
  void* unused_add_custom_op_domain;
  void* unused_register_custom_ops_library;
  // The counts bound the index accepted by the name and type-info calls: valid indices run from 0
  // to count − 1.
  OrtStatus* (*SessionGetInputCount)(const OrtSession* session, size_t* out);
  OrtStatus* (*SessionGetOutputCount)(const OrtSession* session, size_t* out);
  void* unused_session_get_overridable_initializer_count;
  OrtStatus* (*SessionGetInputTypeInfo)(const OrtSession* session, size_t index, OrtTypeInfo** out);
  OrtStatus* (*SessionGetOutputTypeInfo)(const OrtSession* session, size_t index, OrtTypeInfo** out);
  void* unused_session_get_overridable_initializer_type_info;
  // The name is allocated with the allocator passed in and has to be freed through AllocatorFree
  // with that same allocator.
  OrtStatus* (*SessionGetInputName)(const OrtSession* session, size_t index, OrtAllocator* allocator,
                                    char** out);
  OrtStatus* (*SessionGetOutputName)(const OrtSession* session, size_t index, OrtAllocator* allocator,
                                     char** out);
  void* unused_session_get_overridable_initializer_name;
  void* unused_create_run_options;
  void* unused_run_options_set_run_log_verbosity_level;
  void* unused_run_options_set_run_log_severity_level;
  void* unused_run_options_set_run_tag;
  void* unused_run_options_get_run_log_verbosity_level;
  void* unused_run_options_get_run_log_severity_level;
  void* unused_run_options_get_run_tag;
  void* unused_run_options_set_terminate;
  void* unused_run_options_unset_terminate;
  // The library allocates the storage itself; InputTensor uses this path for shapes with a zero
  // dimension, which carry no bytes.
  OrtStatus* (*CreateTensorAsOrtValue)(OrtAllocator* allocator, const int64_t* shape, size_t shape_length,
                                       int element_type, OrtValue** out);
  // The tensor uses the caller's buffer without copying it, so the buffer must outlive the value;
  // data_bytes is the element count times the element size, e.g. 2 × 3 floats = 24 bytes.
  OrtStatus* (*CreateTensorWithDataAsOrtValue)(const OrtMemoryInfo* info, void* data, size_t data_bytes,
                                               const int64_t* shape, size_t shape_length, int element_type,
                                               OrtValue** out);
  OrtStatus* (*IsTensor)(const OrtValue* value, int* out);
  // The pointer points into the value's own storage and stays valid only while the value lives,
  // which is what F16View depends on.
  OrtStatus* (*GetTensorMutableData)(OrtValue* value, void** out);
  void* unused_fill_string_tensor;
  void* unused_get_string_tensor_data_length;
  void* unused_get_string_tensor_content;
  // The tensor facts stay owned by the type info; null for other values.
  OrtStatus* (*CastTypeInfoToTensorInfo)(const OrtTypeInfo* info, const OrtTensorTypeAndShapeInfo** out);
  OrtStatus* (*GetOnnxTypeFromTypeInfo)(const OrtTypeInfo* info, int* out);
  void* unused_create_tensor_type_and_shape_info;
  void* unused_set_tensor_element_type;
  void* unused_set_dimensions;
  OrtStatus* (*GetTensorElementType)(const OrtTensorTypeAndShapeInfo* info, int* out);
  OrtStatus* (*GetDimensionsCount)(const OrtTensorTypeAndShapeInfo* info, size_t* out);
  // length should be the count from GetDimensionsCount; dimensions the model leaves open come back
  // as -1.
  OrtStatus* (*GetDimensions)(const OrtTensorTypeAndShapeInfo* info, int64_t* out, size_t length);
  void* unused_get_symbolic_dimensions;
  // The product of the dimensions, so shape [1, 0, 4] gives 0.
  OrtStatus* (*GetTensorShapeElementCount)(const OrtTensorTypeAndShapeInfo* info, size_t* out);
  // Unlike the borrowed result of CastTypeInfoToTensorInfo, this info is owned by the caller and
  // goes back through ReleaseTensorTypeAndShapeInfo.
  OrtStatus* (*GetTensorTypeAndShape)(const OrtValue* value, OrtTensorTypeAndShapeInfo** out);
  void* unused_get_type_info;
  OrtStatus* (*GetValueType)(const OrtValue* value, int* out);
  void* unused_create_memory_info;
  OrtStatus* (*CreateCpuMemoryInfo)(int allocator_kind, int memory_kind, OrtMemoryInfo** out);
  void* unused_compare_memory_info;
  void* unused_memory_info_get_name;
  void* unused_memory_info_get_id;
  void* unused_memory_info_get_mem_type;
  void* unused_memory_info_get_type;
  void* unused_allocator_alloc;
  OrtStatus* (*AllocatorFree)(OrtAllocator* allocator, void* block);
  void* unused_allocator_get_info;
  // The default allocator belongs to the library and is not released by the caller.
  OrtStatus* (*GetAllocatorWithDefaultOptions)(OrtAllocator** out);
  void* unused_add_free_dimension_override;
  void* unused_get_value;
  void* unused_get_value_count;
  void* unused_create_value;
  void* unused_create_opaque_value;
  void* unused_get_opaque_value;
  void* unused_kernel_info_get_attribute_float;
  void* unused_kernel_info_get_attribute_int64;
  void* unused_kernel_info_get_attribute_string;
  void* unused_kernel_context_get_input_count;
  void* unused_kernel_context_get_output_count;
  void* unused_kernel_context_get_input;
  void* unused_kernel_context_get_output;
  // The release slots return no status: a handle from any create or get call above goes back
  // through the one that matches its type.
  void (*ReleaseEnv)(OrtEnv* env);
  void (*ReleaseStatus)(OrtStatus* status);
  void (*ReleaseMemoryInfo)(OrtMemoryInfo* info);
  void (*ReleaseSession)(OrtSession* session);
  void (*ReleaseValue)(OrtValue* value);
  void* unused_release_run_options;
  void (*ReleaseTypeInfo)(OrtTypeInfo* info);
  void (*ReleaseTensorTypeAndShapeInfo)(OrtTensorTypeAndShapeInfo* info);
  void (*ReleaseSessionOptions)(OrtSessionOptions* options);
  void* unused_release_custom_op_domain;
  void* unused_get_denotation_from_type_info;
  void* unused_cast_type_info_to_map_type_info;
  void* unused_cast_type_info_to_sequence_type_info;
  void* unused_get_map_key_type;
  void* unused_get_map_value_type;
  void* unused_get_sequence_element_type;
  void* unused_release_map_type_info;
  void* unused_release_sequence_type_info;
  void* unused_session_end_profiling;
  void* unused_session_get_model_metadata;
  void* unused_model_metadata_get_producer_name;
  void* unused_model_metadata_get_graph_name;
  void* unused_model_metadata_get_domain;
  void* unused_model_metadata_get_description;
  void* unused_model_metadata_lookup_custom_metadata_map;
  void* unused_model_metadata_get_version;
  void* unused_release_model_metadata;
  void* unused_create_env_with_global_thread_pools;
  void* unused_disable_per_session_threads;
  void* unused_create_threading_options;
  void* unused_release_threading_options;
  void* unused_model_metadata_get_custom_metadata_map_keys;
  void* unused_add_free_dimension_override_by_name;
  void* unused_get_available_providers;
  void* unused_release_available_providers;
  void* unused_get_string_tensor_element_length;
  void* unused_get_string_tensor_element;
  void* unused_fill_string_tensor_element;
  // Slot 130, so the declared table is 131 pointers long; options are passed as string key and
  // value pairs.
  OrtStatus* (*AddSessionConfigEntry)(OrtSessionOptions* options, const char* key, const char* value);
  // Later slots are not declared: fenx never reads past this point.
};

}  // namespace fenx::ort
