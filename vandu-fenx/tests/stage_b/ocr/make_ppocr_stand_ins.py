"""Writes stand-ins for the PP-OCR detector and recogniser, small enough to
reason about, for the OCR engine tests.

Run with Debian's python3 (python3-onnx): IR version 8, opset 17.

  make_ppocr_stand_ins.py OUT_DIR KIND MODEL_NAME
    dark       detector: minus the mean of the three planes, [1, 1, H, W], so
               dark pixels score up to 1 and light ones down to -1.
    flat       either model: its input flattened to [1, N], a shape neither
               model may return.
    fixed      recogniser: the same scores [1, 4, 3] for every crop, whose
               best classes per step are 1, 1, 0, 2 at 0.9.
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

IR_VERSION = 8
OPSET = 17
IMAGE = helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 3, "h", "w"])


def finish(nodes, output_shape):
    graph = helper.make_graph(nodes, "stand_in", [IMAGE],
                              [helper.make_tensor_value_info("y", TensorProto.FLOAT, output_shape)])
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = IR_VERSION
    onnx.checker.check_model(model)
    return model


def dark():
    return finish([helper.make_node("ReduceMean", ["x"], ["mean"], axes=[1], keepdims=1),
                   helper.make_node("Neg", ["mean"], ["y"])], [1, 1, "h", "w"])


def flat():
    return finish([helper.make_node("Flatten", ["x"], ["y"], axis=1)], [1, "n"])


def fixed():
    steps = np.full((1, 4, 3), 0.05, dtype=np.float32)
    for step, best in enumerate([1, 1, 0, 2]):
        steps[0, step, best] = 0.9
    scores = numpy_helper.from_array(steps, name="scores")
    return finish([helper.make_node("Constant", [], ["y"], value=scores)], [1, 4, 3])


KINDS = {"dark": dark, "flat": flat, "fixed": fixed}

if __name__ == "__main__":
    out_dir, kind, name = sys.argv[1:4]
    onnx.save_model(KINDS[kind](), os.path.join(out_dir, name))
