"""Writes the small ONNX models that the inference tests run.

Run with Debian's python3 (python3-onnx): IR version 8, opset 17.

  make_test_models.py external OUT_DIR MODEL_NAME DATA_NAME PAD_SIZE
      y[1,2] = x[1,3] @ W, with W stored in the external file DATA_NAME,
      which is then extended (sparse) to PAD_SIZE bytes.
  make_test_models.py half OUT_DIR MODEL_NAME
      y = float16(x): a model whose output is not 32-bit float.
  make_test_models.py mixed OUT_DIR MODEL_NAME
      inputs x (float32, [n]) and ids (int64, [n]);
      outputs sum = x + float(ids) and ids_out = ids.
  make_test_models.py declared OUT_DIR MODEL_NAME
      inputs x (float16, [n, 2]) and ids (int64, [1, n]); outputs ids_out = ids
      (listed first) and doubled = 2 * float32(x) ([n, 2]).
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

IR_VERSION = 8
OPSET = 17
WEIGHTS = np.array([[1.0, 2.0], [3.0, 4.0], [5.0, 6.0]], dtype=np.float32)


def finish(graph):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = IR_VERSION
    onnx.checker.check_model(model)
    return model


def external(out_dir, model_name, data_name, pad_size):
    weights = numpy_helper.from_array(WEIGHTS, name="W")
    graph = helper.make_graph(
        [helper.make_node("MatMul", ["x", "W"], ["y"])],
        "external_weights",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 3])],
        [helper.make_tensor_value_info("y", TensorProto.FLOAT, [1, 2])],
        initializer=[weights],
    )
    model = finish(graph)
    onnx.save_model(model, os.path.join(out_dir, model_name), save_as_external_data=True,
                    all_tensors_to_one_file=True, location=data_name, size_threshold=0)
    os.truncate(os.path.join(out_dir, data_name), int(pad_size))


def half(out_dir, model_name):
    graph = helper.make_graph(
        [helper.make_node("Cast", ["x"], ["y"], to=TensorProto.FLOAT16)],
        "half_output",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, [2])],
        [helper.make_tensor_value_info("y", TensorProto.FLOAT16, [2])],
    )
    onnx.save_model(finish(graph), os.path.join(out_dir, model_name))


def mixed(out_dir, model_name):
    graph = helper.make_graph(
        [helper.make_node("Cast", ["ids"], ["ids_f"], to=TensorProto.FLOAT),
         helper.make_node("Add", ["x", "ids_f"], ["sum"]),
         helper.make_node("Identity", ["ids"], ["ids_out"])],
        "mixed_inputs",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, ["n"]),
         helper.make_tensor_value_info("ids", TensorProto.INT64, ["n"])],
        [helper.make_tensor_value_info("sum", TensorProto.FLOAT, ["n"]),
         helper.make_tensor_value_info("ids_out", TensorProto.INT64, ["n"])],
    )
    onnx.save_model(finish(graph), os.path.join(out_dir, model_name))


def declared(out_dir, model_name):
    two = numpy_helper.from_array(np.array(2.0, dtype=np.float32), name="two")
    graph = helper.make_graph(
        [helper.make_node("Cast", ["x"], ["x_f"], to=TensorProto.FLOAT),
         helper.make_node("Mul", ["x_f", "two"], ["doubled"]),
         helper.make_node("Identity", ["ids"], ["ids_out"])],
        "declared_types",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT16, ["n", 2]),
         helper.make_tensor_value_info("ids", TensorProto.INT64, [1, "n"])],
        [helper.make_tensor_value_info("ids_out", TensorProto.INT64, [1, "n"]),
         helper.make_tensor_value_info("doubled", TensorProto.FLOAT, ["n", 2])],
        initializer=[two],
    )
    onnx.save_model(finish(graph), os.path.join(out_dir, model_name))


COMMANDS = {"external": external, "half": half, "mixed": mixed, "declared": declared}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](*sys.argv[2:])
